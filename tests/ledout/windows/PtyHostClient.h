#pragma once

// Winsock's header must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The test's end of pty-host (PtyHost.cpp), which holds the master sides of the
// pseudo-terminals the Windows ports lead to and reports the kernel's view of them.
class PtyHostClient {
public:
    // The line as the kernel has it set up.
    struct Line {
        unsigned baud = 0;
        int dataBits = 0;
        bool parity = false;
        bool twoStopBits = false;
        bool hardwareFlow = false;
        bool softwareFlow = false;
    };

    PtyHostClient() {
        const char* port = std::getenv("PIXTREL_PTY_HOST");
        if (port == nullptr)
            throw std::runtime_error("PIXTREL_PTY_HOST is not set: run under pty-host");
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket_ == INVALID_SOCKET ||
            connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot reach pty-host");
        }
    }
    ~PtyHostClient() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        WSACleanup();
    }
    PtyHostClient(const PtyHostClient&) = delete;
    PtyHostClient& operator=(const PtyHostClient&) = delete;

    // `name` is the port's link name, such as "com7".
    Line Settings(const std::string& name) {
        std::istringstream reply(Ok(Ask("settings " + name)));
        Line line;
        reply >> line.baud >> line.dataBits >> line.parity >> line.twoStopBits >>
            line.hardwareFlow >> line.softwareFlow;
        return line;
    }
    // Waits until `count` bytes came or none for `idleMs`.
    std::vector<std::uint8_t> Read(const std::string& name, std::size_t count, int idleMs = 5000) {
        const std::string hex =
            Ok(Ask("read " + name + " " + std::to_string(count) + " " + std::to_string(idleMs)));
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }
    // A terminal's usual settings: 9600 bps, two stop bits, RTS/CTS and XON/XOFF.
    void Cook(const std::string& name) { Ok(Ask("cook " + name)); }
    // Pulls the adapter out: the master side closes.
    void Unplug(const std::string& name) { Ok(Ask("unplug " + name)); }
    // A new adapter behind the same name.
    void Plug(const std::string& name) { Ok(Ask("plug " + name)); }

private:
    static std::string Ok(const std::string& reply) {
        if (reply.rfind("ok", 0) != 0) throw std::runtime_error("pty-host: " + reply);
        return reply.size() > 3 ? reply.substr(3) : "";
    }

    std::string Ask(const std::string& request) {
        const std::string line = request + "\n";
        if (send(socket_, line.data(), static_cast<int>(line.size()), 0) !=
            static_cast<int>(line.size())) {
            throw std::runtime_error("pty-host: request not sent");
        }
        std::size_t end;
        while ((end = received_.find('\n')) == std::string::npos) {
            char chunk[16384];
            const int got = recv(socket_, chunk, sizeof chunk, 0);
            if (got <= 0) throw std::runtime_error("pty-host: no reply to " + request);
            received_.append(chunk, static_cast<std::size_t>(got));
        }
        std::string reply = received_.substr(0, end);
        received_.erase(0, end + 1);
        return reply;
    }

    SOCKET socket_ = INVALID_SOCKET;
    std::string received_;
};
