#include <gtest/gtest.h>

#include <string>

#include "common/ExecutableLink.h"

TEST(ExecutableLinkTest, OneTrailingDeletedMarkIsDropped) {
    const struct {
        const char* link;
        const char* path;
    } cases[] = {
        {"/usr/bin/pixtrel", "/usr/bin/pixtrel"},
        {"/usr/bin/pixtrel (deleted)", "/usr/bin/pixtrel"},
        {"/opt/My Programs/pixtrel.bin (deleted)", "/opt/My Programs/pixtrel.bin"},
        // Only the kernel's one mark at the very end; a name may hold the text itself.
        {"/opt/a (deleted) (deleted)", "/opt/a (deleted)"},
        {"/opt/a (deleted)/pixtrel", "/opt/a (deleted)/pixtrel"},
        {"/opt/pixtrel (deleted) ", "/opt/pixtrel (deleted) "},
        {" (deleted)", " (deleted)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExecutablePathFromLink(c.link), c.path) << c.link;
}
