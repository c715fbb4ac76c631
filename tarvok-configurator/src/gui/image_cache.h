#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

typedef void* ImTextureID;

namespace tarvok {

// Turns decoded RGBA pixels into a texture of the renderer in use. The window
// shell provides one over OpenGL; headless tests provide a stand-in.
class TextureFactory {
public:
    virtual ~TextureFactory() = default;
    virtual ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) = 0;

protected:
    TextureFactory() = default;
};

// An image decoded once and kept under its URI.
struct LoadedImage {
    ImTextureID texture = nullptr;
    int width = 0;
    int height = 0;
};

// The program's embedded PNG images under their "bytes://" URIs, decoded
// once and kept with their textures. Starting it (start_decoding) decodes
// every embedded image in the background, so that the first frame that
// shows one finds it ready; a texture is made on the first use, on the
// GUI thread. Before it is started it has no images.
class ImageCache {
public:
    // `textures` may be null: the images then have sizes but no texture.
    explicit ImageCache(TextureFactory* textures);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Starts the background decodes, once.
    void start_decoding();
    [[nodiscard]] bool started() const { return pending_ != nullptr; }
    // The image under `uri`, or nullptr before start_decoding() and for a URI
    // that names no embedded image or does not decode (remembered as such,
    // not tried again).
    const LoadedImage* image(std::string_view uri);

private:
    struct PendingDecodes;

    TextureFactory* textures_;
    std::map<std::string, LoadedImage, std::less<>> images_;
    std::unique_ptr<PendingDecodes> pending_;
};

}  // namespace tarvok
