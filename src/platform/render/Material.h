// How a surface is drawn: a shader name ("Universal", "Gradient", "Unlit", "Particles", ...) and named
// properties: colours, floats (ints are stored as floats), texture names, shader keywords, a render queue and
// tags. Materials are shared between renderers as std::shared_ptr<Material>; MeshRenderer::material() makes a
// renderer its own copy on first use. Every change stamps the material with a new version, unique across all
// materials, so a renderer may cache per version and batch by material.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Material {
  public:
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    // "_Color" starts out white.
    explicit Material(std::string name = "Material", std::string shader = "Universal");
    static std::shared_ptr<Material> Create(std::string name, std::string shader,
                                            Color color = Color::white());

    // A copy with every property, named after this one; its version is new.
    std::shared_ptr<Material> Clone() const;

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader);

    // "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color color) { SetColor("_Color", color); }

    // Whether any colour, float or texture property has this name.
    bool HasProperty(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    // Transparent black when absent.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    // 0 when absent.
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    // The float truncated toward zero.
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    // A texture by name; an empty name removes it.
    void SetTexture(std::string_view property, std::string_view textureName);
    // Empty when absent.
    const std::string& GetTexture(std::string_view property) const;
    bool HasTexture(std::string_view property) const { return !GetTexture(property).empty(); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Enabled keywords, sorted.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

    // The queue this material draws in (lower first). Setting -1 goes back to the shader's own queue:
    // kTransparentQueue for "Particles", kGeometryQueue for every other shader.
    int renderQueue() const;
    void SetRenderQueue(int queue);

    // An empty value removes the tag.
    void SetOverrideTag(std::string_view tag, std::string_view value);
    // `defaultValue` when the tag is not set.
    std::string GetTag(std::string_view tag, std::string_view defaultValue = {}) const;

    std::uint64_t version() const { return version_; }

    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }
    const std::vector<std::pair<std::string, std::string>>& textures() const { return textures_; }

  private:
    void Touch();

    std::string name_;
    std::string shader_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, std::string>> textures_;
    std::vector<std::pair<std::string, std::string>> tags_;
    std::vector<std::string> keywords_;
    int renderQueue_ = -1;
    std::uint64_t version_ = 0;
};

}  // namespace engine
