/*
 * Constructs a page that captions itself with the title and docks into the host's tabs.
 */
#include "shell/FormWS2812.h"

#include "shell/PageHost.h"

FormWS2812::FormWS2812(PageHost& host, const QString& title) : host(host) {
    setWindowTitle(title);
    host.Tabs().AddForm(this);
}
