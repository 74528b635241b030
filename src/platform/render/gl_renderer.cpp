/*
 * Draws a RenderFrame in a fixed order: shadow map, scene, optional mirrored inset, edge
 * smoothing, then the copy to the window. Render fills m_lit with the frame's light, and DrawView
 * adds the camera and fog of its view and raises m_litStamp, which tells UseLit that programs hold
 * outdated uniforms. UseLit finds or builds the shader variant an item needs, and DrawMesh sends
 * the item's mesh with its own uniforms. Meshes and lit programs are cached for the renderer's
 * life. The code relies heavily on GL state, so passes put back the depth, blend and culling
 * settings they change.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/render/frame_culler.h"
#include "platform/render/gl_programs.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/png_file.h"

namespace fs {
namespace {

// The sky's and the ground's light on the scene, against the sun's: tuned so
// that a face turned from the sun still shows its colour and shape.
constexpr float kAmbientGain = 0.75f;

// sRGB as gamma 2, as the shaders write it.
float ToLinear(float srgb) { return srgb * srgb; }
Vec3 Linear(Color c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }

// Cofactor matrix of the model's upper 3x3: the inverse transpose up to a
// positive factor when the determinant's sign is folded in, which is all a
// normal needs before it is normalised.
std::array<float, 9> NormalMatrix(const Mat4& model, float& determinant) {
  // The matrix is stored by columns, so c0 to c2 are where the model's axes end up. For a scale of
  // 2 along x the cross products give 1, 2 and 2 on the diagonal: a slanted normal leans away from
  // the stretched axis, as it must to stay perpendicular to the surface. The determinant goes back
  // to the caller, which needs its sign for the winding.
  const float* m = model.m;
  Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
  Vec3 k0 = Cross(c1, c2), k1 = Cross(c2, c0), k2 = Cross(c0, c1);
  determinant = Dot(c0, k0);
  float s = determinant < 0 ? -1.0f : 1.0f;
  return {k0.x * s, k0.y * s, k0.z * s, k1.x * s, k1.y * s, k1.z * s, k2.x * s, k2.y * s, k2.z * s};
}

// Puts the pass's name in front of the compiler's message, so that a failure at start tells which
// program it came from.
bool Build(GlShader& shader, const std::string& vertex, const std::string& fragment, const char* what,
           std::string& error) {
  if (shader.Build(vertex.c_str(), fragment.c_str(), error)) return true;
  error = std::string(what) + " " + error;
  return false;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  // epoxy reports the version as ten times the major number plus the minor, so 3.3 reads as 33.
  // The check comes first, as the shaders are written for GLSL 3.30 and could not compile on less.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 or newer is required (context reports " +
            std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  // Every surface once, so that a fault in any of them shows at start; the
  // other filters and detail levels are built when a quality level wants them.
  for (int surface = 0; surface <= static_cast<int>(SurfaceKind::Count); ++surface) {
    // The loop runs one step past the last surface kind, and that extra step stands for the
    // emissive program with surface 0. Four taps and detail 2 switch on the shadow and noise
    // branches, so those parts of the shader are compiled here too. The key packs the fields into
    // separate bits: surface 2 gives 2 + (4 << 4) + (2 << 8) = 578.
    glsl::LitVariant variant;
    variant.surface = surface < static_cast<int>(SurfaceKind::Count) ? surface : 0;
    variant.emissive = surface == static_cast<int>(SurfaceKind::Count);
    variant.shadowTaps = 4;
    variant.detail = 2;
    LitProgram program;
    program.key = variant.Key();
    program.shader = std::make_unique<GlShader>();
    if (!Build(*program.shader, glsl::LitVertex(variant), glsl::LitFragment(variant), "lit", error)) return nullptr;
    renderer->m_litPrograms.push_back(std::move(program));
  }
  if (!Build(renderer->m_depthShader, glsl::DepthVertex(), glsl::DepthFragment(), "depth", error) ||
      !Build(renderer->m_skyShaders[0], glsl::SkyVertex(), glsl::SkyFragment(1), "sky", error) ||
      !Build(renderer->m_skyShaders[1], glsl::SkyVertex(), glsl::SkyFragment(2), "sky", error) ||
      !Build(renderer->m_fxaaShader, glsl::PostVertex(), glsl::FxaaFragment(), "fxaa", error) ||
      !Build(renderer->m_presentShader, glsl::PostVertex(), glsl::PresentFragment(), "present", error))
    return nullptr;
  // The core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes. This empty one serves the full-screen triangles.
  glGenVertexArrays(1, &renderer->m_emptyVao);
  renderer->UploadMeshes();
  return renderer;
}

// Has to run while the GL context is still current, because the mesh buffers are deleted here.
GlRenderer::~GlRenderer() {
  auto release = [](GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ebo);
  };
  for (GpuMesh& mesh : m_meshes) release(mesh);
  for (auto& [id, mesh] : m_models) release(mesh);
  glDeleteVertexArrays(1, &m_emptyVao);
}

// Fills the array in the order of the MeshKind values, which lets MeshFor use the kind as an
// index.
void GlRenderer::UploadMeshes() {
  for (std::size_t i = 0; i < m_meshes.size(); ++i) m_meshes[i] = Upload(BuildMesh(static_cast<MeshKind>(i)));
}

GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  // The vertex array records the attribute layout and the index buffer bound while it is current,
  // so it is bound before both. Drawing then needs just this one binding.
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Locations as the shaders bind them: position, normal, colour, occlusion, glow.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, occlusion)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, glow)));
  mesh.indexCount = static_cast<GLsizei>(data.indices.size());
  // Unbound so that later buffer calls cannot alter this mesh's recorded state. The index buffer
  // is deliberately still bound at this point; releasing it earlier would remove it from the
  // vertex array.
  glBindVertexArray(0);
  return mesh;
}

// Finds the GPU mesh for an item, uploading a model's on first use. A built-in kind outside the
// array gives null, and DrawMesh then skips the item.
const GlRenderer::GpuMesh* GlRenderer::MeshFor(const DrawItem& item) {
  if (item.modelMesh) {
    // A model's mesh goes to the GPU the first time it is drawn and stays
    // for the renderer's life: models are loaded once per run.
    const std::uint64_t id = item.modelMesh->id;
    auto found = m_models.find(id);
    if (found == m_models.end()) {
      found = m_models.emplace(id, Upload(*item.modelMesh)).first;
      // Grows by half again as much as needed, so that rising ids do not cause a resize each time:
      // id 100 makes room for 151 entries. The flags mirror the keys of m_models and let Render
      // test a model by index instead of searching the map.
      if (id >= m_modelUploaded.size()) m_modelUploaded.resize(id + 1 + id / 2);
      m_modelUploaded[id] = true;
    }
    return &found->second;
  }
  auto index = static_cast<std::size_t>(item.mesh);
  return index < m_meshes.size() ? &m_meshes[index] : nullptr;
}

// Expects the given shader to be in use already. With lit false just the model matrix is set,
// because the depth program has no normal matrix or colour.
void GlRenderer::DrawMesh(const DrawItem& item, GlShader& shader, bool lit) {
  const GpuMesh* mesh = MeshFor(item);
  if (!mesh) return;
  // The sign of the determinant tells whether the model is mirrored. Below, a mirrored model in a
  // mirrored view counts as two flips that cancel out, so its front faces are counter-clockwise
  // again; a single flip makes them clockwise. With the wrong choice, back-face culling would
  // remove the visible side.
  float determinant = 1;
  std::array<float, 9> normalMatrix = NormalMatrix(item.model, determinant);
  shader.Set("uModel", item.model);
  if (lit) {
    shader.Set3x3("uNormalMatrix", normalMatrix.data());
    Vec3 c = Linear(item.color);
    // Alpha is a blend weight and not a colour, so it is passed on without the conversion to
    // linear.
    shader.Set("uColor", Color{c.x, c.y, c.z, item.color.a});
  }
  // A mirrored model (or a mirrored view) turns its triangles around.
  glFrontFace((determinant < 0) != m_mirrored ? GL_CW : GL_CCW);
  glBindVertexArray(mesh->vao);
  glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

// Returns the program for an item, in use and with the current view's uniforms set, or null if it
// could not be built. Emissive items ignore surface, shadows and detail, so they share one variant
// whatever the quality.
GlShader* GlRenderer::UseLit(const DrawItem& item, bool shadows) {
  glsl::LitVariant variant;
  if (item.emissive) {
    variant.emissive = true;
  } else {
    variant.surface = static_cast<int>(item.surface) < static_cast<int>(SurfaceKind::Count)
                          ? static_cast<int>(item.surface) : 0;
    // Zero taps also moves the lighting into the vertex stage, so this choice changes both shaders
    // and not just the shadow lookup.
    variant.shadowTaps = shadows ? m_quality.shadowTaps : 0;
    variant.detail = m_quality.surfaceDetail;
  }
  const int key = variant.Key();
  LitProgram* program = nullptr;
  for (LitProgram& p : m_litPrograms)
    if (p.key == key) program = &p;
  if (!program) {
    LitProgram made;
    made.key = key;
    made.shader = std::make_unique<GlShader>();
    std::string error;
    if (!Build(*made.shader, glsl::LitVertex(variant), glsl::LitFragment(variant), "lit", error)) {
      std::fprintf(stderr, "farestage: %s\n", error.c_str());
      // The entry is kept without a shader. Later items with this key find it and are skipped, so
      // the failure is printed once and not compiled again for each item.
      made.shader.reset();
    }
    // Adding an entry may move the others, so the program pointer is taken afterwards. The shaders
    // themselves live behind unique_ptr, which keeps m_boundLit valid through the move.
    m_litPrograms.push_back(std::move(made));
    program = &m_litPrograms.back();
  }
  GlShader* shader = program->shader.get();
  if (!shader) return nullptr;
  // Items are sorted by program, so this test saves most of the switches. It is right only as long
  // as whoever uses another program in between resets m_boundLit, as DrawView does.
  if (shader != m_boundLit) {
    shader->Use();
    m_boundLit = shader;
  }
  // Uniform values stay with their program, so they are sent once per program and view. Five
  // hundred brick items in one view send them once; the inset raises the stamp, and the first
  // brick item in it sends them again.
  if (program->stamp != m_litStamp) {
    program->stamp = m_litStamp;
    const LitUniforms& u = m_lit;
    shader->Set("uViewProjection", u.viewProjection);
    shader->Set("uLightViewProjection", u.lightViewProjection);
    shader->Set("uCameraPosition", u.cameraPosition);
    shader->Set("uSkyAmbient", u.skyAmbient);
    shader->Set("uGroundAmbient", u.groundAmbient);
    shader->Set("uLightDirection", u.lightDirection);
    shader->Set("uLightColor", u.lightColor);
    shader->Set("uFogColor", u.fogColor);
    shader->Set("uFogStart", u.fogStartM);
    shader->Set("uFogEnd", u.fogEndM);
    // Unit 1 is where Render binds the shadow map; the two numbers have to match.
    shader->Set("uShadowMap", 1);
    shader->Set("uShadowTexel", u.shadowTexel);
    shader->Set("uShadowFadeStart", u.shadowFadeStartM);
    shader->Set("uShadowFadeEnd", u.shadowFadeEndM);
    shader->Set("uShadowNormalOffset", u.shadowNormalOffsetM);
    shader->Set("uWindowsLit", u.windowsLit);
    shader->Set("uWindowLight", u.windowLight);
  }
  return shader;
}

// Draws the casters' depth as seen from the light. It changes the framebuffer and the viewport, so
// Render binds the scene target after it.
void GlRenderer::ShadowPass(const RenderFrame& frame, const ShadowFit& fit) {
  m_shadowMap.Ensure(m_quality.shadowMapSize);
  m_shadowMap.BindForDrawing();
  glClear(GL_DEPTH_BUFFER_BIT);
  // Casters nearer the light than the box are flattened onto its near face
  // instead of being clipped away, so tall things still throw shadows.
  glEnable(GL_DEPTH_CLAMP);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more so on faces steep to it, so that
  // casters are less likely to shade themselves.
  glPolygonOffset(1.5f, 2.0f);
  m_depthShader.Use();
  m_depthShader.Set("uViewProjection", fit.viewProjection);
  for (const DrawItem& item : frame.items) {
    // See-through items cast no shadow, as the map can hold only a full blocker. Items outside the
    // world layer are left out as well.
    if (!item.castsShadow || item.color.a < 1 || (item.layers & kDrawLayerWorld) == 0) continue;
    BoundingSphere s = ItemBounds(item);
    // Culled against the light's box and not the camera's view, because something out of sight can
    // still throw its shadow into the picture.
    if (!ShadowBoxTouches(fit, s.centre, s.radius)) continue;
    DrawMesh(item, m_depthShader, false);
  }
  // Both settings would otherwise carry over into the scene and shift its depths or stop its
  // near-plane clipping.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_CLAMP);
}

// Draws one view into the bound framebuffer and viewport: opaque items first, then the sky, then
// blended items. The caller has set the light's part of m_lit, the mirrored flag and the list of
// visible indices into frame.items.
void GlRenderer::DrawView(const RenderFrame& frame, const ViewSetup& view, const std::vector<std::size_t>& visible) {
  const CameraView& camera = view.camera;
  Mat4 projection = ProjectionMatrix(camera, view.aspect, view.drawDistanceM);
  if (m_mirrored) {
    // Left and right swap, as in a mirror.
    for (int c = 0; c < 4; ++c) projection.m[c * 4] = -projection.m[c * 4];
  }
  m_lit.viewProjection = projection * ViewMatrix(camera);
  m_lit.cameraPosition = camera.position;
  // Fog or rain close in well before the draw distance.
  const float fogEnd = frame.fogEndM > 0 ? std::min(frame.fogEndM, view.drawDistanceM) : view.drawDistanceM;
  // With a fog end of 200 m and a draw distance of 1000 m, fog runs from 20 m to 200 m; in clear
  // weather it runs from 450 m to 1000 m. Fog is therefore complete by the draw distance, and
  // things dropped there do not pop out of sight.
  m_lit.fogStartM = frame.fogEndM > 0 ? fogEnd * 0.1f : view.drawDistanceM * 0.45f;
  m_lit.fogEndM = fogEnd;
  // Marks the uniforms in each lit program as outdated, now that the camera and fog have changed.
  ++m_litStamp;
  // Another pass may have put its own program in use since the last lit draw, so the first item
  // must bind again.
  m_boundLit = nullptr;

  // By program (lamps, plain, brick, asphalt, then grass, which mostly lies
  // behind the rest), then near to far: what is hidden is never shaded.
  std::vector<std::size_t>& blended = m_blended;
  // The two lists are members that are cleared rather than created anew, which keeps their storage
  // from one view to the next.
  blended.clear();
  m_opaqueOrder.clear();
  for (std::size_t index : visible) {
    const DrawItem& item = frame.items[index];
    // Contact shadows stand in for the shadow map where there is none.
    if (item.surface == SurfaceKind::ContactShadow && view.shadows) continue;
    if (item.color.a < 1) {
      blended.push_back(index);
      continue;
    }
    const std::uint64_t group = item.emissive ? 0 : 1 + static_cast<std::uint64_t>(item.surface);
    const float distance = Distance(ItemBounds(item).centre, camera.position);
    // Distances are capped at 4 million metres, or 4e9 mm, which fits well below the 40 bits left
    // for them, so distance can never spill into the group. An item of group 3 at 12.5 m gets 3 <<
    // 40 | 12500. Equal keys are ordered by index, which keeps the order the same between runs.
    const auto millimetres = static_cast<std::uint64_t>(std::clamp(distance, 0.0f, 4.0e6f) * 1000.0f);
    m_opaqueOrder.emplace_back(group << 40 | millimetres, index);
  }
  std::sort(m_opaqueOrder.begin(), m_opaqueOrder.end());
  for (const auto& [order, index] : m_opaqueOrder) {
    const DrawItem& item = frame.items[index];
    if (GlShader* shader = UseLit(item, view.shadows)) DrawMesh(item, *shader, true);
  }

  // Comes before the blended items, so that glass is mixed with the sky behind it. Drawn later,
  // the sky would cover glass that has no opaque item behind it, because glass writes no depth.
  if (frame.sky.drawn) {
    const Quat r = Normalize(camera.rotation);
    const Vec3 forward = r.Rotate(Vec3::Forward());
    const Vec3 up = r.Rotate(Vec3::Up());
    const Vec3 right = Normalize(Cross(forward, up));
    // A view angle of 60 degrees gives 0.577 for tanY, and at 16:9 about 1.026 for tanX. The clamp
    // keeps the tangent finite near 180 degrees. In a mirrored view tanX is negated, to match the
    // flipped projection.
    const float tanY = std::tan(std::clamp(camera.fovYDegrees, 1.0f, 179.0f) * kDegToRad * 0.5f);
    const float tanX = tanY * view.aspect * (m_mirrored ? -1.0f : 1.0f);
    GlShader& skyShader = m_skyShaders[m_quality.surfaceDetail > 1 ? 1 : 0];
    skyShader.Use();
    skyShader.Set("uForward", forward);
    skyShader.Set("uRight", right * tanX);
    skyShader.Set("uUp", up * tanY);
    skyShader.Set("uHorizon", Linear(frame.clearColor));
    skyShader.Set("uZenith", Linear(frame.sky.zenith));
    // The light's direction is the way the light travels, so it is turned round to point at the
    // sun.
    skyShader.Set("uToSun", Normalize(frame.light.direction) * -1.0f);
    skyShader.Set("uSunColor", Linear(frame.light.color) * std::max(0.0f, frame.light.intensity));
    skyShader.Set("uCloudCover", std::clamp(frame.sky.cloudCover, 0.0f, 1.0f));
    // The clouds drift slowly with the frames drawn, never with wall time.
    const float drift = static_cast<float>(m_stats.frames % 1000000u) * 0.0004f;
    // The frame counter rises at the end of Render, so the main view and the inset show the same
    // clouds. Taking it modulo a million keeps the offset at or below 400, small enough for a
    // float to still resolve a step of 0.0004.
    skyShader.Set("uCloudOffset", drift, drift * 0.3f);
    // The sky's depth equals the cleared value of 1.0, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Put back for the blended items, for the inset's own opaque pass and for its depth clear,
    // which does nothing while depth writes are off.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }

  if (!blended.empty()) {
    // The sky pass may have changed the program in use; without this, UseLit could take its last
    // shader as still bound and set uniforms on the wrong one.
    m_boundLit = nullptr;
    // Far to near so nearer glass covers farther glass.
    std::sort(blended.begin(), blended.end(), [&](std::size_t a, std::size_t b) {
      return Distance(ItemBounds(frame.items[a]).centre, camera.position) >
             Distance(ItemBounds(frame.items[b]).centre, camera.position);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended items are still hidden by nearer opaque ones, but they write no depth, so they do
    // not cut each other out where they cross.
    glDepthMask(GL_FALSE);
    for (std::size_t index : blended) {
      const DrawItem& item = frame.items[index];
      if (GlShader* shader = UseLit(item, view.shadows)) DrawMesh(item, *shader, true);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

// Draws a second camera into a rectangle of the scene target, over the main view. The inset's
// position and size are fractions of the target, measured from the top left. On a target 1000
// high, a height of 0.2 at y 0.05 gives h = 200 and, from the bottom, y = 1000 - 200 - 50 = 750.
void GlRenderer::DrawInset(const RenderFrame& frame, const InsetView& inset, int targetW, int targetH) {
  const int w = std::max(1, static_cast<int>(std::lround(std::clamp(inset.width, 0.0f, 1.0f) * targetW)));
  const int h = std::max(1, static_cast<int>(std::lround(std::clamp(inset.height, 0.0f, 1.0f) * targetH)));
  const int x = static_cast<int>(std::lround(std::clamp(inset.x, 0.0f, 1.0f) * targetW));
  // GL counts rows from the bottom.
  const int y = targetH - h - static_cast<int>(std::lround(std::clamp(inset.y, 0.0f, 1.0f) * targetH));
  // Scales with the picture, 5 pixels at a height of 1080, and does not drop below 2.
  const int border = std::max(2, targetH / 200);
  glEnable(GL_SCISSOR_TEST);
  // Clearing ignores the viewport but obeys the scissor, so the scissor is what limits the frame's
  // colour to the rectangle and its border.
  glScissor(x - border, y - border, w + 2 * border, h + 2 * border);
  glClearColor(0.08f, 0.08f, 0.09f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(x, y, w, h);
  glViewport(x, y, w, h);
  const Color& sky = frame.clearColor;
  glClearColor(sky.r, sky.g, sky.b, 1);
  // Depth must be cleared inside the rectangle as well, or the main view's nearer surfaces would
  // hide the inset.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  ViewSetup view;
  view.camera = inset.camera;
  view.aspect = static_cast<float>(w) / static_cast<float>(h);
  view.drawDistanceM = m_quality.EffectiveDrawDistance(inset.camera.farClip);
  // The shadow map covers the main view; the inset only looks up what falls
  // inside it, which is where the bus stands.
  view.shadows = m_quality.ShadowsEnabled();
  // Uses a result of its own, because Render still reads the main view's counts from m_cull
  // afterwards.
  CullItems(inset.camera, inset.layers, frame.items, m_quality, view.aspect, m_insetCull);
  // Read by DrawView for the projection and sky and by DrawMesh for the winding, so it has to be
  // set around the whole call and cleared after it.
  m_mirrored = true;
  DrawView(frame, view, m_insetCull.visible);
  m_mirrored = false;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, targetW, targetH);
  m_stats.insetItemsDrawn = m_insetCull.visible.size();
}

// Stretches a finished picture over the window's framebuffer. It expects the depth test and
// culling to be off, and overwrites the whole window, so no clear is needed first.
void GlRenderer::Present(GLuint texture, int widthPx, int heightPx) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, widthPx, heightPx);
  m_presentShader.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  m_presentShader.Set("uPicture", 0);
  glBindVertexArray(m_emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Renders a whole frame into the window's back buffer and records its statistics. Swapping the
// buffers is left to the caller.
void GlRenderer::Render(const RenderFrame& frame, int widthPx, int heightPx) {
  widthPx = std::max(1, widthPx);
  heightPx = std::max(1, heightPx);
  // Taken from the window and not from the scaled target, so that rounding the target's size does
  // not distort the picture. The sizes are at least 1, which rules out dividing by zero.
  float aspect = static_cast<float>(widthPx) / static_cast<float>(heightPx);
  // Every model in the scene goes to the GPU the first frame it is in the
  // scene, not the frame it first comes into view: an upload (and the
  // allocations around it) in the middle of a drive held that frame up.
  for (const DrawItem& item : frame.items)
    if (item.modelMesh && (item.modelMesh->id >= m_modelUploaded.size() || !m_modelUploaded[item.modelMesh->id]))
      MeshFor(item);
  CullResult& cull = m_cull;
  CullItems(frame, m_quality, aspect, cull);

  // The state is set in full, because the end of the previous frame left the depth test and
  // culling off. The shadow pass depends on this too: with depth writes off, its clear would have
  // no effect.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  m_mirrored = false;

  const float drawDistance = m_quality.EffectiveDrawDistance(frame.camera.farClip);
  const bool shadows = m_quality.ShadowsEnabled();
  ShadowFit fit;
  if (shadows) {
    // The map covers no more than what can be drawn, so its texels are not spent on ground beyond
    // the draw distance.
    fit = FitShadowToView(frame.camera, aspect, std::min(m_quality.shadowRangeM, drawDistance),
                          frame.light.direction, m_quality.shadowMapSize);
    ShadowPass(frame, fit);
  } else {
    // Frees the map's memory when shadows are turned off. The fit then keeps its default value,
    // which does no harm, as programs built with 0 taps do not read the light's matrix.
    m_shadowMap.Ensure(0);
  }

  const int targetW = m_quality.ScaledSize(widthPx), targetH = m_quality.ScaledSize(heightPx);
  m_target.Ensure(targetW, targetH, m_quality.msaaSamples);
  // Must follow ShadowPass, which leaves the shadow map's framebuffer and viewport bound.
  m_target.BindForDrawing();
  // The target holds sRGB values, as the window does.
  const Color& sky = frame.clearColor;
  // Set without conversion, while m_lit.fogColor below takes the linear form that the shader turns
  // back: 0.6 becomes 0.36 and is written as 0.6 again. Items lost in the fog so end up in exactly
  // the background colour.
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  m_lit.lightViewProjection = fit.viewProjection;
  m_lit.skyAmbient = Linear(frame.skyAmbient) * kAmbientGain;
  m_lit.groundAmbient = Linear(frame.sky.groundAmbient) * kAmbientGain;
  m_lit.lightDirection = Normalize(frame.light.direction);
  m_lit.lightColor = Linear(frame.light.color) * std::max(0.0f, frame.light.intensity);
  m_lit.fogColor = Linear(frame.clearColor);
  m_lit.windowsLit = std::clamp(frame.windowsLit, 0.0f, 1.0f);
  m_lit.windowLight = Linear(kWindowLightColor);
  if (shadows) {
    m_shadowMap.BindTexture(1);
    const float range = std::min(m_quality.shadowRangeM, drawDistance);
    m_lit.shadowTexel = 1.0f / static_cast<float>(m_quality.shadowMapSize);
    // For a range of 200 m shadows begin to fade at 150 m and are gone at 190 m, before the map's
    // edge.
    m_lit.shadowFadeStartM = range * 0.75f;
    m_lit.shadowFadeEndM = range * 0.95f;
    // One and a half texels, in metres.
    m_lit.shadowNormalOffsetM = 1.5f * fit.texelM;
  }

  ViewSetup view;
  view.camera = frame.camera;
  view.aspect = aspect;
  view.drawDistanceM = drawDistance;
  view.shadows = shadows;
  DrawView(frame, view, cull.visible);
  // Reset here, because DrawInset is the one to set it and does not run in frames without an
  // inset.
  m_stats.insetItemsDrawn = 0;
  // Runs after the main view has been drawn, into the same target. It keeps the light values in
  // m_lit but has DrawView replace the camera and fog, so nothing after it may count on those
  // being the main view's.
  if (frame.inset) DrawInset(frame, *frame.inset, m_target.WidthPx(), m_target.HeightPx());

  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  // The full-screen passes that follow have no depth of their own to compare and should cover each
  // pixel whatever was drawn before.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // FXAA smooths the edges where there is no multisampling to do it: at the
  // lowest level, and wherever the multisampling asked for was not given.
  const bool fxaa = (m_quality.fxaa || m_quality.msaaSamples > 1) && m_target.ActualSamples() == 0;
  // The smoothing runs at the target's size, as its shader reads the picture texel by texel, and
  // scaling to the window comes after it. Without FXAA the extra target is released and the
  // resolved scene goes straight to the window.
  if (fxaa) {
    m_target.Resolve();
    m_post.Ensure(m_target.WidthPx(), m_target.HeightPx());
    m_post.BindForDrawing();
    m_fxaaShader.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_target.ColorTexture());
    m_fxaaShader.Set("uPicture", 0);
    m_fxaaShader.Set("uTexel", 1.0f / static_cast<float>(m_target.WidthPx()),
                     1.0f / static_cast<float>(m_target.HeightPx()));
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    Present(m_post.Texture(), widthPx, heightPx);
  } else {
    m_post.Ensure(0, 0);
    m_target.Resolve();
    Present(m_target.ColorTexture(), widthPx, heightPx);
  }
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, widthPx, heightPx);

  // Counted once the frame is drawn, so the cloud drift stays the same within a frame.
  ++m_stats.frames;
  m_stats.windowWidthPx = widthPx;
  m_stats.windowHeightPx = heightPx;
  m_stats.targetWidthPx = m_target.WidthPx();
  m_stats.targetHeightPx = m_target.HeightPx();
  m_stats.msaaSamples = m_target.ActualSamples();
  m_stats.fxaa = fxaa;
  m_stats.shadowMapSize = m_shadowMap.ActualSize();
  m_stats.itemsSubmitted = frame.items.size();
  m_stats.itemsDrawn = cull.visible.size();
  m_stats.culledByFrustum = cull.culledByFrustum;
  m_stats.culledByDistance = cull.culledByDistance;
}

// Reads the window's back buffer, so it belongs after Render and before the buffers are swapped;
// after a swap its contents are undefined. The picture has the window's size and includes the
// smoothing and scaling. It returns false if there is no size to read or the file cannot be
// written.
bool GlRenderer::SaveScreenshotPng(const std::string& path) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Before the first Render the statistics hold no size, and the current viewport is used in its
  // place.
  int w = m_stats.windowWidthPx > 0 ? m_stats.windowWidthPx : viewport[2];
  int h = m_stats.windowHeightPx > 0 ? m_stats.windowHeightPx : viewport[3];
  if (w <= 0 || h <= 0) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom-up; PNG's top-down.
  std::vector<std::uint8_t> flipped(pixels.size());
  // The copy below reverses whole rows: with a height of 3, row 0 goes to row 2 and row 1 stays.
  std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)),
                rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(h - 1 - y)));
  // The window's alpha channel is not meaningful; store opaque pixels.
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return WritePngRgba(path, w, h, flipped);
}

// Returns the scene at the target's own resolution, before FXAA and before scaling to the window,
// top row first and opaque. It relies on Render having resolved the target. With nothing drawn yet
// it gives an empty vector and sets both sizes to 0.
std::vector<std::uint8_t> GlRenderer::ReadSceneRgba(int& widthPx, int& heightPx) const {
  widthPx = m_target.WidthPx();
  heightPx = m_target.HeightPx();
  std::vector<std::uint8_t> pixels = m_target.ReadRgba();
  if (pixels.empty()) {
    widthPx = heightPx = 0;
    return {};
  }
  std::vector<std::uint8_t> flipped(pixels.size());
  const std::size_t rowBytes = static_cast<std::size_t>(widthPx) * 4;
  for (int y = 0; y < heightPx; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)), rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(heightPx - 1 - y)));
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return flipped;
}

}  // namespace fs
