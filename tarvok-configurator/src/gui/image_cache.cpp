#include "gui/image_cache.h"

#include <future>
#include <system_error>
#include <utility>

#include "gui/png.h"
#include "gui/resources.h"

namespace tarvok {

namespace {

// The pixels of an embedded image; nothing when the URI names none or its
// data does not decode. Held behind a pointer: the result crosses threads.
std::shared_ptr<const DecodedImage> decode_embedded(std::string_view uri) {
    const auto png = embedded_image(uri);
    if (!png) {
        return nullptr;
    }
    auto decoded = decode_png(*png);
    if (!decoded) {
        return nullptr;
    }
    return std::make_shared<const DecodedImage>(std::move(*decoded));
}

}  // namespace

// Decodes of the embedded images that run in the background, by URI.
struct ImageCache::PendingDecodes {
    std::map<std::string, std::future<std::shared_ptr<const DecodedImage>>, std::less<>> by_uri;

    // The decoded image of `uri`: the background result when there is one
    // (waiting for it if need be), else decoded now.
    std::shared_ptr<const DecodedImage> take(std::string_view uri) {
        const auto found = by_uri.find(uri);
        if (found == by_uri.end()) {
            return decode_embedded(uri);
        }
        auto decoded = found->second.get();
        by_uri.erase(found);
        return decoded;
    }
};

ImageCache::ImageCache(TextureFactory* textures) : textures_(textures) {}

ImageCache::~ImageCache() = default;

void ImageCache::start_decoding() {
    if (pending_) {
        return;
    }
    auto pending = std::make_unique<PendingDecodes>();
    for (const std::string_view uri : EMBEDDED_IMAGE_URIS) {
        try {
            pending->by_uri.emplace(std::string(uri), std::async(std::launch::async, decode_embedded, uri));
        } catch (const std::system_error&) {
            // No thread to spare: the image is decoded when first asked for.
        }
    }
    pending_ = std::move(pending);
}

const LoadedImage* ImageCache::image(std::string_view uri) {
    if (!pending_) {
        return nullptr;
    }
    auto found = images_.find(uri);
    if (found == images_.end()) {
        const std::shared_ptr<const DecodedImage> decoded = pending_->take(uri);
        // Decoded once: a URI that does not decode is remembered as such (an
        // empty entry) and not tried again.
        LoadedImage loaded;
        if (decoded) {
            loaded.width = decoded->width;
            loaded.height = decoded->height;
            if (textures_ != nullptr) {
                loaded.texture = textures_->create_texture(decoded->rgba, decoded->width, decoded->height);
            }
        }
        found = images_.emplace(std::string(uri), loaded).first;
    }
    return found->second.width > 0 ? &found->second : nullptr;
}

}  // namespace tarvok
