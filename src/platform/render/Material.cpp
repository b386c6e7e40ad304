/*
 * Stores a material's settings in small lists of name and value pairs, searched front to back,
 * plus a sorted keyword list. The setters compare with what is stored and call Touch() only on a
 * real change, so setting the same value again keeps the version and whatever is cached under it.
 * Versions come from one atomic counter shared by all materials, and Clone() draws a fresh one for
 * its copy.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

// The first version is 1, so 0 is not handed out.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The returned pointer aims into the vector, so it holds only until the list is next added to or
// erased from.
template <class V>
V* Find(std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (auto& [name, value] : list)
        if (name == key)
            return &value;
    return nullptr;
}

template <class V>
const V* Find(const std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    for (const auto& [name, value] : list)
        if (name == key)
            return &value;
    return nullptr;
}

// Returns whether anything changed.
template <class V>
bool Store(std::vector<std::pair<std::string, V>>& list, std::string_view key, const V& value) {
    if (V* existing = Find(list, key)) {
        // A NaN float does not equal itself, so storing it again counts as a change each time.
        if (*existing == value)
            return false;
        *existing = value;
        return true;
    }
    list.emplace_back(std::string(key), value);
    return true;
}

template <class V>
bool Erase(std::vector<std::pair<std::string, V>>& list, std::string_view key) {
    return std::erase_if(list, [key](const auto& entry) { return entry.first == key; }) > 0;
}

}  // namespace

Material::Material(std::string name, std::string shader)
    : name_(std::move(name)), shader_(std::move(shader)), version_(NextVersion()) {
    // Written straight to the list, since the version is already stamped above.
    colors_.emplace_back("_Color", Color::white());
}

std::shared_ptr<Material> Material::Create(std::string name, std::string shader, Color color) {
    auto material = std::make_shared<Material>(std::move(name), std::move(shader));
    material->SetColor(color);
    return material;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // The copy brought the old version along; without a new stamp two separate materials would
    // carry the same one.
    copy->version_ = NextVersion();
    return copy;
}

void Material::Touch() {
    version_ = NextVersion();
}

void Material::SetName(std::string name) {
    if (name == name_)
        return;
    name_ = std::move(name);
    Touch();
}

void Material::SetShader(std::string shader) {
    if (shader == shader_)
        return;
    shader_ = std::move(shader);
    Touch();
}

bool Material::HasProperty(std::string_view property) const {
    // The three lists are separate, so one name may hold a colour, a float and a texture at once.
    return Find(colors_, property) || Find(floats_, property) || Find(textures_, property);
}

void Material::SetColor(std::string_view property, Color value) {
    if (Store(colors_, property, value))
        Touch();
}

Color Material::GetColor(std::string_view property) const {
    const Color* c = Find(colors_, property);
    return c ? *c : Color::clear();
}

void Material::SetFloat(std::string_view property, float value) {
    if (Store(floats_, property, value))
        Touch();
}

float Material::GetFloat(std::string_view property) const {
    const float* f = Find(floats_, property);
    return f ? *f : 0.0f;
}

void Material::SetTexture(std::string_view property, std::string_view textureName) {
    // An empty name is kept as absence, so no entry remains for HasProperty() to find, and
    // removing a missing texture changes nothing.
    bool changed = textureName.empty() ? Erase(textures_, property)
                                       : Store(textures_, property, std::string(textureName));
    if (changed)
        Touch();
}

const std::string& Material::GetTexture(std::string_view property) const {
    // Gives the returned reference something lasting to bind to when the property is absent.
    static const std::string none;
    const std::string* t = Find(textures_, property);
    return t ? *t : none;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Finds both a match and the slot that keeps the list sorted, which the binary search in
    // IsKeywordEnabled() relies on.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword)
        return;
    keywords_.insert(it, std::string(keyword));
    Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end() || *it != keyword)
        return;
    keywords_.erase(it);
    Touch();
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

int Material::renderQueue() const {
    // 0 is an explicit queue; only the stored -1 falls through to the shader's default.
    if (renderQueue_ >= 0)
        return renderQueue_;
    return shader_ == "Particles" ? kTransparentQueue : kGeometryQueue;
}

void Material::SetRenderQueue(int queue) {
    // Every negative becomes -1, so asking for -5 when -1 is stored is no change.
    int value = queue < 0 ? -1 : queue;
    if (value == renderQueue_)
        return;
    renderQueue_ = value;
    Touch();
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
    bool changed = value.empty() ? Erase(tags_, tag) : Store(tags_, tag, std::string(value));
    if (changed)
        Touch();
}

std::string Material::GetTag(std::string_view tag, std::string_view defaultValue) const {
    const std::string* t = Find(tags_, tag);
    return t ? *t : std::string(defaultValue);
}

}  // namespace engine
