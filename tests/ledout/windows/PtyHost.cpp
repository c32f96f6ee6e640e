// A Linux program that stands in for USB-serial adapters while Windows tests run under Wine.
// A program under Wine cannot open a pseudo-terminal's master side, so this one holds them:
// it creates one pseudo-terminal per port name, points a link of that name in LINK_FOLDER at
// the slave (Wine's port entries lead there), runs COMMAND, and answers the test's requests on
// a TCP port on the loopback address, passed to COMMAND as PIXTREL_PTY_HOST. Requests and
// replies are single lines:
//   settings NAME            ok <baud> <data bits> <parity> <two stop bits> <RTS/CTS> <XON/XOFF>
//   read NAME COUNT IDLE_MS  ok <hex bytes>   (until COUNT bytes came or none for IDLE_MS)
//   cook NAME                ok   (a terminal's usual settings, so that what an open changes shows)
//   unplug NAME              ok   (closes the master side: the adapter is pulled out)
//   plug NAME                ok   (a new pseudo-terminal behind the same link)
// A failed request answers "error <why>". Exits with COMMAND's status.
//   pty-host LINK_FOLDER NAME... -- COMMAND [ARGUMENTS...]

// Kernel headers only: glibc's <termios.h> defines a different struct termios.
#include <arpa/inet.h>
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Port {
    int master = -1;
    std::string link;
};

std::mutex portsMutex;
std::map<std::string, Port> ports;

bool Plug(const std::string& folder, const std::string& name, std::string& why) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slave, sizeof slave) != 0) {
        why = std::strerror(errno);
        if (master >= 0) close(master);
        return false;
    }
    // Raw, so that the bytes come through untouched. Terminal settings asked on the master
    // are the slave's.
    termios2 tio{};
    ioctl(master, TCGETS2, &tio);
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    ioctl(master, TCSETS2, &tio);
    const std::string link = folder + "/" + name;
    unlink(link.c_str());
    if (symlink(slave, link.c_str()) != 0) {
        why = link + ": " + std::strerror(errno);
        close(master);
        return false;
    }
    Port& port = ports[name];
    if (port.master >= 0) close(port.master);
    port = {master, link};
    return true;
}

std::string Settings(int master) {
    termios2 tio{};
    if (ioctl(master, TCGETS2, &tio) != 0) return std::string("error ") + std::strerror(errno);
    int dataBits = 8;
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            dataBits = 5;
            break;
        case CS6:
            dataBits = 6;
            break;
        case CS7:
            dataBits = 7;
            break;
        default:
            break;
    }
    std::ostringstream reply;
    reply << "ok " << tio.c_ospeed << ' ' << dataBits << ' ' << ((tio.c_cflag & PARENB) != 0) << ' '
          << ((tio.c_cflag & CSTOPB) != 0) << ' ' << ((tio.c_cflag & CRTSCTS) != 0) << ' '
          << ((tio.c_iflag & (IXON | IXOFF)) != 0);
    return reply.str();
}

std::string Cook(int master) {
    termios2 tio{};
    if (ioctl(master, TCGETS2, &tio) != 0) return std::string("error ") + std::strerror(errno);
    tio.c_cflag |= CSTOPB | CRTSCTS;
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    tio.c_cflag |= B9600;
    tio.c_ispeed = tio.c_ospeed = 9600;
    if (ioctl(master, TCSETS2, &tio) != 0) return std::string("error ") + std::strerror(errno);
    return "ok";
}

std::string Read(int master, std::size_t count, int idleMs) {
    static const char digits[] = "0123456789abcdef";
    std::string reply = "ok ";
    std::size_t got = 0;
    unsigned char chunk[4096];
    while (got < count) {
        pollfd waitFor{master, POLLIN, 0};
        const int ready = poll(&waitFor, 1, idleMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const std::size_t wanted = std::min(sizeof chunk, count - got);
        const ssize_t n = read(master, chunk, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // no slave open any more
        for (ssize_t i = 0; i < n; ++i) {
            reply += digits[chunk[i] >> 4];
            reply += digits[chunk[i] & 15];
        }
        got += static_cast<std::size_t>(n);
    }
    return reply;
}

std::string Answer(const std::string& folder, const std::string& request) {
    std::istringstream in(request);
    std::string verb;
    std::string name;
    in >> verb >> name;
    std::lock_guard lock(portsMutex);
    if (verb == "plug") {
        std::string why;
        return Plug(folder, name, why) ? "ok" : "error " + why;
    }
    const auto found = ports.find(name);
    if (found == ports.end() || found->second.master < 0) return "error no such port: " + name;
    const int master = found->second.master;
    if (verb == "settings") return Settings(master);
    if (verb == "cook") return Cook(master);
    if (verb == "unplug") {
        close(master);
        found->second.master = -1;
        return "ok";
    }
    if (verb == "read") {
        std::size_t count = 0;
        int idleMs = 0;
        if (!(in >> count >> idleMs)) return "error read NAME COUNT IDLE_MS";
        return Read(master, count, idleMs);
    }
    return "error unknown request: " + request;
}

void Serve(int client, const std::string& folder) {
    std::string pending;
    char chunk[1024];
    for (;;) {
        const ssize_t n = read(client, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string reply = Answer(folder, pending.substr(0, end)) + "\n";
            pending.erase(0, end + 1);
            std::size_t sent = 0;
            while (sent < reply.size()) {
                const ssize_t w = write(client, reply.data() + sent, reply.size() - sent);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return;
                sent += static_cast<std::size_t>(w);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0) ++separator;
    if (argc < 3 || separator >= argc - 1) {
        std::fprintf(stderr, "usage: %s LINK_FOLDER NAME... -- COMMAND [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < separator; ++i) {
        std::string why;
        if (!Plug(folder, argv[i], why)) {
            std::fprintf(stderr, "pty-host: %s: %s\n", argv[i], why.c_str());
            return 2;
        }
    }

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("pty-host: listening");
        return 2;
    }
    setenv("PIXTREL_PTY_HOST", std::to_string(ntohs(address.sin_port)).c_str(), 1);

    const pid_t child = fork();
    if (child < 0) {
        std::perror("pty-host: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[separator + 1], argv + separator + 1);
        std::perror("pty-host: exec");
        _exit(127);
    }
    std::thread([listener, folder] {
        for (;;) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;
            }
            Serve(client, folder);
            close(client);
        }
    }).detach();

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(portsMutex);
        for (const auto& [name, port] : ports) unlink(port.link.c_str());
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
