/*
 * Cuts one trailing " (deleted)" from the text; a text that is only that suffix is returned
 * unchanged.
 */
#include "common/ExecutableLink.h"

std::string ExecutablePathFromLink(std::string linkText) {
    const std::string deleted = " (deleted)";
    if (linkText.size() > deleted.size() &&
        linkText.compare(linkText.size() - deleted.size(), deleted.size(), deleted) == 0) {
        linkText.resize(linkText.size() - deleted.size());
    }
    return linkText;
}
