#pragma once

#include <QDialog>

class QShowEvent;

// The About box: product, version, build, the executable's location and the licence of the
// JSON library. Closed with "OK" or Esc.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Opens the folder that holds the executable in the desktop's file manager.
    void OpenExecutableFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString executablePath;
};
