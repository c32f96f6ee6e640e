#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

// A fresh folder in the system's temporary folder ($TMPDIR or /tmp; %TEMP% on Windows),
// removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 random(seed());
        constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        // A name nobody has taken: creating the folder fails when it already exists.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "pixtrel-test-";
            for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
            if (std::filesystem::create_directory(base / name)) {
                path_ = (base / name).string();
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder in " + base.string());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
