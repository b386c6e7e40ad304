// The desktop renderer: the one module that calls GL. Each frame it reads the current engine's scene and
// draws, in this order:
//   background   the camera's colour, or the sky gradient ("_ColorTop" / "_ColorBot" of
//                RenderSettings::skybox)
//   meshes       MeshRenderers with the universal shader's variant of their material's keywords (lighting
//                model, colour, texture, normal map, reflections, blend mode), the one light, hemisphere
//                ambient and fog; instanced, one draw call per run of equal mesh, variant, blend state and
//                texture set, colour and surface per instance
//   world quads  skid marks, sprites, 3D text and particles, blended, in one batch
//   interface    every canvas in UiEventSystem draw order (images with shapes and fills, texts with shadow
//                and outline), then the overlay text and the notice, in one batch
//   pictures     after the frame, the pictures of 3D models (Sprite::Picture) that the interface showed for
//                the first time, each drawn once into an atlas cell and shown from the next frame on
// A screen-wide opaque interface image hides what comes before it (see Render).
// Nothing is allocated in a steady frame: per-frame lists keep their capacity.
//
// Needs a current GL 3.3 core or GLES 3.0 context for its whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MeshSet;
struct PictureView;

class Renderer {
  public:
    struct Stats {
        int drawCalls = 0;
        int meshInstances = 0;
        int quads = 0;
        // Programs of the universal mesh shader built so far (one per keyword set in use).
        int shaderVariants = 0;
    };

    // Null with the reason in *error when the GPU programs cannot be built: Prepare, Build and LoadFont.
    static std::unique_ptr<Renderer> Create(bool gles, const std::string& fontPath, std::string* error);
    // The three steps of Create, for a front end that overlaps them with its own start. Prepare reports
    // the current context's tier to GraphicsDevice (and no device again when the renderer goes). Build
    // makes the GPU programs and buffers, false with the reason in *error when they cannot be built; it
    // logs nothing and touches no engine state, so it may run on another thread with the context while
    // the game steps. LoadFont takes the font and reports its advances to FontMetrics (no font again when
    // the renderer goes) without GL calls; a font that cannot be loaded is logged with its path (the
    // system font is tried next) and leaves texts undrawn. Both come before the first frame is drawn.
    static std::unique_ptr<Renderer> Prepare(bool gles);
    bool Build(std::string* error);
    void LoadFont(const std::string& fontPath);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the current engine's frame into the default framebuffer, `width` x `height` pixels.
    //
    // An interface image that covers the whole screen opaquely (a plain rectangle, unturned, unfilled, at
    // full alpha, such as a loading screen's backdrop) hides the world and the interface drawn before it.
    // The renderer's first frame then draws neither, so that it is on screen at once; later frames still
    // draw the hidden world behind the cover, but make at most a few milliseconds' worth of what it needs
    // anew each (meshes built and uploaded, shader variants compiled; what is not ready yet is left out), so
    // that the world is ready by the time the cover goes, with no long frame in between.
    void Render(int width, int height);
    // Draws the frames of Render, from the second on, through an offscreen target with up to `samples`
    // samples a pixel, resolved into the default framebuffer: the window then needs no samples of its own.
    // The first frame goes straight into the default framebuffer. 0 (the default) never multisamples.
    // Returns the samples the frames will have: `samples`, or fewer when the context offers fewer.
    int SetMultisampling(int samples);
    // Lines drawn over everything at the top left; empty draws nothing.
    void SetOverlayText(std::string_view text);
    // One line on a red panel at the bottom centre, over everything, for what the player must know (progress
    // that cannot be saved); empty draws nothing.
    void SetNoticeText(std::string_view text);
    // Counts of the last Render().
    const Stats& stats() const;
    bool hasFont() const;
    // A picture of `model` seen as `view` says, `width` x `height` pixels on a transparent ground, as RGBA
    // with rows bottom up (the path the interface's pictures take, for tools that write images); the
    // default framebuffer is bound again afterwards. False for an empty model or when the context has no
    // offscreen target.
    bool RenderPicture(const MeshSet& model, const PictureView& view, int width, int height,
                       std::vector<std::uint8_t>& rgba);
    // The rendered frame (before the buffer swap) as RGBA, rows bottom up; false on a GL error.
    bool ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;
    // Draws the current engine's frame into an offscreen image of `width` x `height` pixels (multisampled
    // like the window, whatever the window's size) and reads it back as RGBA, rows bottom up. The window's
    // own framebuffer is left as it was. False on a GL error or a size the context cannot make.
    bool RenderToImage(int width, int height, std::vector<std::uint8_t>& rgba);

    // The font installed with the system, used when the given one fails.
    static std::string DefaultFontPath();

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
