#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvok {

// A fresh folder under the system's temporary folder, named `prefix`
// followed by "-" and six random characters, removed with everything in it
// when the object goes. Throws std::runtime_error when it cannot be made.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "tarvok");
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Writes `content` byte for byte as the file `name` in the folder and
    // gives its path.
    std::filesystem::path write(const std::string& name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

}  // namespace tarvok
