#pragma once

#include <QWidget>

class QListWidget;
class QStackedWidget;

// Pages listed at the side, as desktop preferences windows show them: a list of captions
// (`pageList`) on the left chooses the page shown on the right (`pages`).
class PageList : public QWidget {
    Q_OBJECT
public:
    explicit PageList(QWidget* parent = nullptr);

    // A new, empty page named `name`, listed last under `caption`. The first page added is
    // the one shown.
    QWidget* addPage(const char* name, const QString& caption);

    int count() const;
    QWidget* page(int index) const;
    QString caption(int index) const;
    QWidget* currentPage() const;
    void setCurrentPage(int index);

private:
    QListWidget* list = nullptr;
    QStackedWidget* stack = nullptr;
};
