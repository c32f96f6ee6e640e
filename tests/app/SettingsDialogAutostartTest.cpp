// The login autostart registration, as the settings dialog checks and rewrites it.

#include "SettingsDialogFixture.h"

namespace {

// The helpers read and change the real registration for the program's own entry, which the fixture
// keeps under a private XDG_CONFIG_HOME in the test's temporary folder.
class AutostartQuestionTest : public SettingsDialogTest {
protected:
    // Takes the entry name and command data from GetAutostartEntry, so an entry under that name
    // with other data reads as not registered.
    static bool Registered() {
        std::string name, data;
        GetAutostartEntry(name, data);
        return IsAutostartRegistered(name, data);
    }
    // Asserts both that the call succeeded and that the state reads back as asked, so every case
    // starts from a known registration.
    static void SetRegistered(bool registered) {
        std::string name, data;
        GetAutostartEntry(name, data);
        ASSERT_TRUE(registered ? RegisterAutostart(name, data) : UnregisterAutostart(name));
        ASSERT_EQ(Registered(), registered);
    }
};

// Each case sets the stored setting and the actual registration, shows the dialog, answers any
// question, then cancels.
TEST_F(AutostartQuestionTest, MismatchIsOfferedForRepairBeforeTheDialogAppears) {
    struct Case {
        bool setting;
        bool registered;
        bool answerYes;
        const char* question;  // null: no question
        bool registeredAfter;
    };
    const char* settingOn =
        "Actual autostart registration (disabled) does not match the current setting "
        "(enabled).\n\nUpdate the registration now to match the setting?";
    const char* settingOff =
        "Actual autostart registration (enabled) does not match the current setting "
        "(disabled).\n\nUpdate the registration now to match the setting?";
    bool visibleWhenAsked = true;
    // Wraps the fixture's answering function to record whether the dialog was visible at the
    // moment it asked; `inner` is captured by value, so the fixture's recording of titles and
    // questions still runs.
    dialog->askYesNo = [&, inner = dialog->askYesNo](QWidget* parent, const QString& title,
                                                     const QString& text) {
        visibleWhenAsked = dialog->isVisible();
        return inner(parent, title, text);
    };
    // Four mismatches, where Yes makes the registration follow the setting and No leaves it as
    // found, then two matches that ask nothing.
    const Case cases[] = {
        {true, false, true, settingOn, true},   {true, false, false, settingOn, false},
        {false, true, true, settingOff, false}, {false, true, false, settingOff, true},
        {true, true, true, nullptr, true},      {false, false, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", registered "
                                        << c.registered << ", answer " << c.answerYes);
        SetRegistered(c.registered);
        questions.clear();
        titles.clear();
        answerYes = c.answerYes;
        target = Settings{};
        target.frmMain.autostart = c.setting;

        // Reset per case, so a false can only come from a question put during this showing.
        visibleWhenAsked = true;
        Show();
        if (c.question == nullptr) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], c.question);
            EXPECT_EQ(titles[0], "Settings");
            // The question is put while the dialog is still hidden, before its first paint.
            EXPECT_FALSE(visibleWhenAsked);
        }
        EXPECT_EQ(Registered(), c.registeredAfter);
        // The check box always shows the stored setting, even when the repair was declined.
        EXPECT_EQ(W<QCheckBox>("chbAutostart")->isChecked(), c.setting);

        // The repair stays when the dialog is then cancelled, and the setting is untouched.
        Cancel();
        EXPECT_EQ(Registered(), c.registeredAfter);
        EXPECT_EQ(target.frmMain.autostart, c.setting);
    }
}

TEST_F(AutostartQuestionTest, EveryApplyRewritesTheRegistration) {
    target.frmMain.autostart = true;
    SetRegistered(true);
    Show();
    EXPECT_TRUE(questions.empty());
    // Something outside the program removes the entry while the dialog is open.
    SetRegistered(false);
    Apply();
    EXPECT_TRUE(Registered());

    // An entry pointing elsewhere is replaced by the program's own.
    std::string name, data;
    GetAutostartEntry(name, data);
    // Same name, other command: counted as not registered, so Show asks, and the No answer leaves
    // the foreign entry in place until Apply.
    ASSERT_TRUE(RegisterAutostart(name, "\"/elsewhere/pixtrel\""));
    answerYes = false;
    Show();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(Registered());
    Apply();
    EXPECT_TRUE(Registered());

    // Switching autostart off removes the entry.
    Show();
    // The box starts checked here, so this click unchecks it and Apply stores false and
    // unregisters.
    W<QCheckBox>("chbAutostart")->click();
    Apply();
    EXPECT_FALSE(target.frmMain.autostart);
    EXPECT_FALSE(Registered());

    // And switching it on writes it.
    Show();
    W<QCheckBox>("chbAutostart")->click();
    Apply();
    EXPECT_TRUE(target.frmMain.autostart);
    EXPECT_TRUE(Registered());
}

// From a default target and an empty config folder, storing this option writes no autostart entry.
TEST_F(AutostartQuestionTest, StartMinimizedToTrayIsStoredOnApply) {
    Show();
    W<QCheckBox>("chbStartMinimizedToTray")->click();
    Apply();
    EXPECT_TRUE(target.frmMain.startMinimizedToTray);
    EXPECT_FALSE(Registered());
}

}  // namespace
