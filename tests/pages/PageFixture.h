#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QStatusBar>
#include <QTabWidget>

#include "audio/AudioBackend.h"
#include "ledout/LedResult.h"
#include "ledout/OutputEngine.h"
#include "ledout/Ws2812.h"
#include "log/Log.h"
#include "settings/Settings.h"
#include "shell/PageHost.h"
#include "support/PtyPair.h"
#include "support/QtEvents.h"
#include "support/Ws2812LineDecoder.h"

// A main window's worth of surroundings for one page: the page control it docks into, the
// status bar it reports to, fresh settings, a pseudo-terminal as the serial adapter and the
// platform's sound service.
class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pages_ = std::make_unique<QTabWidget>();
        pages_->setObjectName("pages");
        statusBar_ = std::make_unique<QStatusBar>();
        host_ = std::make_unique<PageHost>(pages_.get(), statusBar_.get(), log_, appSettings, port_,
                                           audio_);
        // A leftover message shows whether a successful write really clears the bar.
        statusBar_->showMessage("earlier message");
    }

    void TearDown() override {
        pages_.reset();  // deletes the docked pages
        host_.reset();
        statusBar_.reset();
        pty_.reset();
    }

public:
    // Creates a page; it docks itself into the page control, which owns it from then on.
    template <typename Page>
    Page* MakePage() {
        auto* page = new Page(*host_);
        ShowPages();
        return page;
    }

    void ShowPages() {
        pages_->resize(800, 600);
        pages_->show();
    }

    void OpenPort() {
        pty_ = std::make_unique<PtyPair>();
        port_.Open(pty_->SlavePath(), 2000000);
        ASSERT_TRUE(ProcessEventsUntil([this] { return !port_.State().opening; }));
        ASSERT_EQ(LedResult::kOk, port_.State().lastOpen);
    }

    std::string Status() const { return statusBar_->currentMessage().toStdString(); }
    QStatusBar* StatusBar() const { return statusBar_.get(); }

    QTabWidget& Pages() { return *pages_; }
    PageHost& Host() { return *host_; }
    Logger& Log() { return log_; }
    OutputEngine& Port() { return port_; }
    PtyPair& Pty() { return *pty_; }

    // The next frame of `leds` LEDs that arrived on the line, decoded as the strip sees it.
    Ws2812Frame ReadFrame(std::size_t leds) {
        const std::vector<std::uint8_t> bytes = pty_->Read(leds * kWs2812BytesPerLed, 5000);
        EXPECT_EQ(leds * kWs2812BytesPerLed, bytes.size());
        const Ws2812DecodeResult decoded = DecodeWs2812Line(bytes);
        EXPECT_EQ("", decoded.error);
        return decoded.leds;
    }

    // True when nothing more arrives on the line.
    bool LineQuiet() { return pty_->ReadUntilQuiet(100).empty(); }

    // Like ReadFrame, but keeps Qt's event loop running so that the page's timers fire.
    Ws2812Frame WaitForFrame(std::size_t leds, int timeoutMs = 5000) {
        const std::size_t wanted = leds * kWs2812BytesPerLed;
        std::vector<std::uint8_t> bytes;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < wanted && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd waitFor{pty_->Master(), POLLIN, 0};
            if (poll(&waitFor, 1, 10) <= 0) continue;
            std::uint8_t chunk[4096];
            const ssize_t got =
                read(pty_->Master(), chunk, std::min(sizeof chunk, wanted - bytes.size()));
            if (got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        }
        EXPECT_EQ(wanted, bytes.size()) << "no frame from the timer";
        const Ws2812DecodeResult decoded = DecodeWs2812Line(bytes);
        EXPECT_EQ("", decoded.error);
        return decoded.leds;
    }

    // Runs Qt's event loop for a while without reading the line.
    static void RunEvents(int ms) {
        ProcessEventsUntil([] { return false; }, ms);
    }

    // Runs a page's timer handler once, as a tick would.
    static void Tick(QObject* page) {
        ASSERT_TRUE(QMetaObject::invokeMethod(page, "writeTick", Qt::DirectConnection));
    }

protected:
    // The settings the host hands the pages, fresh for every test; before the host.
    Settings appSettings;
    // The sound service the pages capture from; a fixture may replace it before SetUp.
    AudioBackend audio_ = PlatformAudioBackend();

private:
    // Before everything that prints to it, so that it goes last.
    Logger log_;
    // Before the widgets and the host, so that it goes after them.
    OutputEngine port_{log_};
    std::unique_ptr<QTabWidget> pages_;
    std::unique_ptr<QStatusBar> statusBar_;
    std::unique_ptr<PageHost> host_;
    std::unique_ptr<PtyPair> pty_;
};

template <typename Widget>
Widget* Child(QObject* page, const char* name) {
    auto* widget = page->findChild<Widget*>(name);
    EXPECT_NE(nullptr, widget) << name;
    return widget;
}
