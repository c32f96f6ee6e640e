#pragma once

#include <vector>

#include <QObject>
#include <QUrl>

// Stands in for the desktop's handler of file URLs, so that a test sees what would be opened
// without starting a file manager.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};
