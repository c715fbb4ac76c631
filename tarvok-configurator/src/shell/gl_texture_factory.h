#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gui/gui_context.h"

namespace tarvok {

// Makes OpenGL textures for the images of the GUI context. Needs the OpenGL
// context current and Dear ImGui's OpenGL 3 renderer initialised (it loads
// the functions); deletes its textures when destroyed, which must happen
// while the OpenGL context still exists.
class GlTextureFactory final : public TextureFactory {
public:
    GlTextureFactory() = default;
    ~GlTextureFactory() override;
    GlTextureFactory(const GlTextureFactory&) = delete;
    GlTextureFactory& operator=(const GlTextureFactory&) = delete;

    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) override;

private:
    std::vector<unsigned int> textures_;
};

}  // namespace tarvok
