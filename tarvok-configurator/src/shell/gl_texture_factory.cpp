/*
 * Uploads RGBA pixel buffers as OpenGL textures and returns their names as Dear ImGui texture ids.
 * Each name is kept so the destructor can delete them all in one call.
 */
#include "shell/gl_texture_factory.h"

#include <cstdint>

#include <imgui.h>
#include <imgui_impl_opengl3_loader.h>

// Constants that Dear ImGui's minimal OpenGL loader does not define.
#ifndef GL_TEXTURE_WRAP_S
#define GL_TEXTURE_WRAP_S 0x2802
#endif
#ifndef GL_TEXTURE_WRAP_T
#define GL_TEXTURE_WRAP_T 0x2803
#endif
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_UNPACK_ALIGNMENT
#define GL_UNPACK_ALIGNMENT 0x0CF5
#endif

namespace tarvok {

GlTextureFactory::~GlTextureFactory() {
    if (!textures_.empty()) {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
}

ImTextureID GlTextureFactory::create_texture(std::span<const std::uint8_t> rgba, int width, int height) {
    // Rejects sizes of zero or less and buffers shorter than width × height × 4 bytes (10 × 5
    // needs 200). It returns null in that case and makes no texture.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return nullptr;
    }
    GLint previous = 0;
    // The binding in use is saved and restored at the end, so the renderer finds its state as it
    // left it.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Linear filtering: the pictures are drawn scaled down to fit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed: width × 4 bytes is always a multiple of 4, so alignment 4 adds no
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    textures_.push_back(texture);
    // Dear ImGui's OpenGL renderer takes the texture name as the id.
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

}  // namespace tarvok
