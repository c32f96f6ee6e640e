// The serial port list of the settings dialog.

#include "SettingsDialogFixture.h"

namespace {

TEST_F(SettingsDialogTest, PortListHoldsTheFoundPortsAndShowsTheStoredName) {
    AddPort("ttyUSB10");
    AddPort("ttyACM0");
    AddPort("ttyUSB2");
    target.serialPort.name = "ttyUSB7";
    LogCapture captured(log);
    Show();
    auto* ports = W<QComboBox>("cbSerialPorts");
    QStringList items;
    for (int i = 0; i < ports->count(); ++i) items << ports->itemText(i);
    // The ports were created in another order, and ttyUSB2 is expected before ttyUSB10, so the
    // digits in a name compare as numbers rather than as text.
    EXPECT_EQ(items, QStringList({"ttyACM0", "ttyUSB2", "ttyUSB10"}));
    // A stored name that enumeration did not find still shows as the edit text; it is not replaced
    // by a list entry.
    EXPECT_EQ(ports->currentText(), "ttyUSB7");
    EXPECT_TRUE(captured.Lines().empty());

    ports->setCurrentIndex(1);
    Apply();
    EXPECT_EQ(target.serialPort.name, "ttyUSB2");

    Show();
    // Clearing the text stores an empty name. The port name has no fallback to the stored value.
    ports->setEditText("");
    Apply();
    EXPECT_EQ(target.serialPort.name, "");
}

TEST_F(SettingsDialogTest, FailedPortEnumerationIsLoggedAndTheNameStaysEditable) {
    // Pointing the sysfs root at a folder that does not exist makes the enumeration itself fail.
    ComPort::SetSysfsRoot(temp / "no-sysfs-here");
    target.serialPort.name = "ttyUSB0";
    LogCapture captured(log);
    Show();
    EXPECT_EQ(captured.Lines(), std::vector<std::string>{"Error enumerating ports\n"});
    auto* ports = W<QComboBox>("cbSerialPorts");
    EXPECT_EQ(ports->count(), 0);
    EXPECT_EQ(ports->currentText(), "ttyUSB0");
    ports->setEditText("/dev/pts/7");
    Apply();
    EXPECT_EQ(target.serialPort.name, "/dev/pts/7");
}

}  // namespace
