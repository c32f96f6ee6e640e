/*
 * Constructs a page that captions itself, docks into the host's tabs and binds the host's
 * settings.
 */
#include "shell/LedPage.h"

#include "shell/PageHost.h"

LedPage::LedPage(PageHost& host, const QString& title) : host(host), settings(host.AppSettings()) {
    setWindowTitle(title);
    host.Tabs().AddForm(this);
}
