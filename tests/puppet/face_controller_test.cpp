// A model puppet's faces: which face the requests and the motion show, how animations are built
// from the table and how they step.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "model/object/allocate_hierarchy.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_mesh.h"
#include "model/object/d3d_object.h"
#include "puppet/face_controller.h"
#include "puppet/table/face_records.h"

namespace {

using velkor::puppet::implement_t;
using face_controller_t = implement_t::face_controller_t;
using texture_t = face_controller_t::texture_t;

// Textures count their own references, so the shared pointer gives its one reference back through
// Release instead of deleting the object.
texture_t new_texture() {
  return texture_t(new D3DTexture(), [](D3DTexture* texture) { texture->Release(); });
}

// One frame with one container whose second material, "Face", carries the base texture.
struct face_model_t {
  std::shared_ptr<D3DObject> object{new D3DObject(), [](D3DObject* model) { model->Release(); }};
  // A plain pointer, because the constructor hangs the mesh on the root frame of the object.
  D3DMesh* mesh = new D3DMesh("head");
  texture_t base = new_texture();

  face_model_t() {
    AllocateHierarchy hooks(nullptr);
    D3DXFRAME* root = nullptr;
    hooks.CreateFrame("Root", &root);
    object->rootFrame = static_cast<D3DFrame*>(root);
    root->pMeshContainer = mesh;
    mesh->NumMaterials = 2;
    mesh->materialNames = {std::string("Body"), std::string("Face")};
    mesh->textures = {nullptr, base.get()};
    // The mesh keeps a plain pointer in its texture list. This reference belongs to that entry,
    // and the one from creation stays with the shared pointer.
    base->AddRef();
  }
  // Entry 1 belongs to the material "Face"; the controller swaps textures there.
  D3DTexture* shown() const { return mesh->textures[1]; }
};

// Images by path; any other path fails.
struct image_store_t {
  std::map<std::string, texture_t> images;
  texture_t add(const std::string& path) { return images[path] = new_texture(); }
  face_controller_t::image_loader_t loader() {
    // The loader captures the store by address, so the store must stay in place while a controller
    // can still call it.
    return [this](const std::string& path) {
      auto found = images.find(path);
      return found == images.end() ? nullptr : found->second;
    };
  }
};

// Faces 0 to 5 are still images "f0" to "f5" of the folder "chr".
struct still_faces_t {
  face_model_t model;
  image_store_t store;
  implement_t::face_table_t table;
  std::vector<texture_t> textures;

  still_faces_t() {
    // Written in capitals on purpose: the mesh calls the material "Face", and the match must
    // ignore case.
    table.material = "FACE";
    for (int i = 0; i < 6; ++i) {
      const std::string name = "f" + std::to_string(i);
      // The table slot below gets the bare name, so the controller has to add the folder and
      // ".png" itself to find this image.
      textures.push_back(store.add("chr\\" + name + ".png"));
      table.slots.emplace_back(velkor::string_t(name));
    }
  }
  // The controller gets a plain object pointer and a loader tied to the store, so this struct has
  // to outlive it. The table is read at construction, and a test that changes it must do so before
  // this call.
  std::unique_ptr<face_controller_t> make() {
    return std::make_unique<face_controller_t>("chr", table, model.object.get(), store.loader());
  }
};

// Each frame is a duration followed by an index into the images, so one image can serve several
// frames.
std::unique_ptr<implement_t::face_animation_t> animation(std::vector<std::string> images,
                                                          std::vector<implement_t::face_frame_t> frames) {
  auto made = std::make_unique<implement_t::face_animation_t>();
  for (const auto& image : images) made->images.emplace_back(image);
  made->frames = std::move(frames);
  return made;
}

using handles_t = std::vector<std::shared_ptr<velkor::puppet::face_id>>;

struct request_case_t {
  const char* name;
  // Answers the handles that stay held while the shown face is checked.
  std::function<handles_t(face_controller_t&)> act;
  int shown;  // -1: the base texture
};

// Each case puts the controller into a state and names the face that must win. With no hold, the
// newest held request wins, then the motion face, and face 5 when neither is set.
TEST(PuppetFaces, RequestsHoldAndMotionFaceSelectTheShownFace) {
  const std::vector<request_case_t> cases = {
      {"nothing requested shows face 5", [](face_controller_t&) { return handles_t{}; }, 5},
      {"the motion face without requests",
       [](face_controller_t& c) {
         c.set_motion_face(2, false);
         return handles_t{};
       },
       2},
      {"the hold shows the motion face over a request",
       [](face_controller_t& c) {
         // The request is made first and the hold second, so the hold must also win over a request
         // that is already showing.
         handles_t held{c.push_face(3)};
         c.set_motion_face(2, true);
         return held;
       },
       2},
      {"clearing the hold shows the held request",
       [](face_controller_t& c) {
         // Here the order is turned round: a request made during the hold is remembered but not
         // shown until the hold ends.
         c.set_motion_face(2, true);
         handles_t held{c.push_face(3)};
         EXPECT_EQ(c.current_face(), 2);
         c.set_motion_face(2, false);
         return held;
       },
       3},
      {"releasing the newest request brings back the older one",
       [](face_controller_t& c) {
         auto first = c.push_face(1);
         auto second = c.push_face(3);
         EXPECT_EQ(c.current_face(), 3);
         // Dropping the last handle ends the request, and refresh then lets the controller choose
         // again without moving any animation on.
         second.reset();
         c.refresh();
         return handles_t{first};
       },
       1},
      {"a request for -1 shows the motion face",
       [](face_controller_t& c) {
         // Face 4 is set so that the result differs from the default 5: a request for -1 passes
         // the choice on to the motion face.
         c.set_motion_face(4, false);
         return handles_t{c.push_face(-1)};
       },
       4},
      {"a face beyond the list shows the base texture",
       [](face_controller_t& c) { return handles_t{c.push_face(9)}; }, -1},
  };
  for (const request_case_t& test : cases) {
    SCOPED_TRACE(test.name);
    // New faces and a new controller for every case, so that no request or motion face carries
    // over to the next one.
    still_faces_t faces;
    auto controller = faces.make();
    ASSERT_TRUE(controller->has_material());
    // The handles must live until the checks below are done. If they were dropped here, the
    // requests would end with them.
    const handles_t held = test.act(*controller);
    D3DTexture* expected = test.shown == -1 ? faces.model.base.get() : faces.textures[test.shown].get();
    // The mesh entry and the controller's own record are checked separately, since they could
    // drift apart.
    EXPECT_EQ(faces.model.shown(), expected);
    EXPECT_EQ(controller->applied_texture().get(), expected);
  }
}

TEST(PuppetFaces, RepeatedRequestSharesTheHeldHandle) {
  still_faces_t faces;
  auto controller = faces.make();
  auto first = controller->push_face(2);
  auto again = controller->push_face(2);
  EXPECT_EQ(first, again);
  auto other = controller->push_face(1);
  // Only the newest request is shared. With face 1 on top, asking for 2 again makes a new request,
  // although the first handle for 2 is still held.
  EXPECT_NE(controller->push_face(2), first);
}

// Kind 1 is an animation and kind 0 a still face. Frames without a positive duration are dropped,
// neighbours with the same texture are joined, and an animation left with a single frame becomes a
// still face.
TEST(PuppetFaces, AnimationsMergeEqualFramesAndFallBackToTheBaseTexture) {
  face_model_t model;
  image_store_t store;
  const texture_t zero = store.add("chr\\a0.png");
  const texture_t one = store.add("chr\\a1.bmp");
  implement_t::face_table_t table;
  table.material = "face";
  // The first two frames share a0 and join to 0.1 + 0.1 = 0.2 seconds. The name "a1.bmp" already
  // has an ending, so no ".png" is added.
  table.slots.emplace_back(animation({"a0", "a1.bmp"}, {{0.1, 0}, {0.1, 0}, {0.2, 1}}));
  // The first and last frames go because of their durations. Index 7 is out of range and "missing"
  // fails to load, so the two frames between them both turn into the base texture and join.
  table.slots.emplace_back(animation({"a0", "missing"}, {{0.0, 0}, {0.1, 7}, {0.2, 1}, {-1.0, 0}}));
  // No frame has a positive duration, so nothing is left, not even the base texture.
  table.slots.emplace_back(animation({"a0"}, {{0.0, 0}, {-0.5, 0}}));
  // An empty slot still takes its place in the list; otherwise the faces after it would change
  // their numbers.
  table.slots.emplace_back(std::monostate{});
  table.slots.emplace_back(animation({"x", "y"}, {{0.1, 0}, {0.2, 1}}));
  const face_controller_t controller("chr", table, model.object.get(), store.loader());
  const auto& built = controller.faces();
  ASSERT_EQ(built.size(), 5u);

  ASSERT_EQ(built[0].kind, 1);
  ASSERT_EQ(built[0].frames.size(), 2u);
  EXPECT_DOUBLE_EQ(built[0].frames[0].duration, 0.2);
  EXPECT_EQ(built[0].frames[0].texture, zero);
  EXPECT_DOUBLE_EQ(built[0].frames[1].duration, 0.2);
  EXPECT_EQ(built[0].frames[1].texture, one);

  // A bad index and a failed image both give the base texture, and then merge.
  EXPECT_EQ(built[1].kind, 0);
  EXPECT_EQ(built[1].texture, model.base);

  EXPECT_EQ(built[2].kind, 0);
  EXPECT_FALSE(built[2].texture);
  EXPECT_EQ(built[3].kind, 0);
  EXPECT_FALSE(built[3].texture);

  // Every image failing leaves a still face of the base texture.
  EXPECT_EQ(built[4].kind, 0);
  EXPECT_EQ(built[4].texture, model.base);
}

TEST(PuppetFaces, AStepAdvancesOneFrameAndKeepsNoNegativeTimer) {
  face_model_t model;
  image_store_t store;
  const texture_t zero = store.add("chr\\a0.png");
  const texture_t one = store.add("chr\\a1.png");
  const texture_t two = store.add("chr\\a2.png");
  implement_t::face_table_t table;
  table.material = "Face";
  // Three different images, so nothing is joined and frame numbers match the table.
  table.slots.emplace_back(animation({"a0", "a1", "a2"}, {{0.1, 0}, {0.1, 1}, {0.1, 2}}));
  face_controller_t controller("chr", table, model.object.get(), store.loader());
  auto handle = controller.push_face(0);
  EXPECT_EQ(model.shown(), zero.get());
  EXPECT_DOUBLE_EQ(controller.frame_timer(), 0.1);

  // 0.35 seconds would cover all three frames, but one step moves on by one frame at most. The
  // time left over is larger than the next frame's 0.1, so the timer stops at zero.
  controller.step(0.35);
  EXPECT_EQ(controller.frame_index(), 1);
  EXPECT_EQ(controller.frame_timer(), 0.0);
  EXPECT_EQ(model.shown(), one.get());
  // The timer stood at zero, so even a very short step is enough to reach the next frame.
  controller.step(0.01);
  EXPECT_EQ(controller.frame_index(), 2);
  EXPECT_EQ(model.shown(), two.get());
  // A step of no time must leave a running frame alone.
  controller.step(0.0);
  EXPECT_EQ(controller.frame_index(), 2);
  // The last frame lasts 0.1 seconds, so this step ends it and the animation starts over at frame
  // 0.
  controller.step(0.1);
  EXPECT_EQ(controller.frame_index(), 0);
  EXPECT_EQ(model.shown(), zero.get());

  // Releasing the request stops the animation at the next step: face 5 is not in the list.
  handle.reset();
  controller.step(0.01);
  EXPECT_EQ(controller.current_face(), 5);
  EXPECT_EQ(model.shown(), model.base.get());
}

TEST(PuppetFaces, WithoutTheMaterialNothingIsBuiltOrApplied) {
  still_faces_t faces;
  // The mesh has only "Body" and "Face", so the controller finds no entry to work on.
  faces.table.material = "Hair";
  auto controller = faces.make();
  EXPECT_FALSE(controller->has_material());
  EXPECT_TRUE(controller->faces().empty());
  auto handle = controller->push_face(1);
  EXPECT_EQ(faces.model.shown(), faces.model.base.get());
  std::vector<std::shared_ptr<void>> textures;
  controller->collect_textures(textures);
  EXPECT_TRUE(textures.empty());
}

TEST(PuppetFaces, ImagesThatFailToLoadGiveAStillBaseFace) {
  // No device: every load through the image resources fails.
  still_faces_t faces;
  // No loader is passed, so the controller uses its default one.
  const face_controller_t controller("chr", faces.table, faces.model.object.get());
  ASSERT_EQ(controller.faces().size(), 6u);
  // A still image that fails leaves its texture empty, unlike a failed animation image, which is
  // replaced by the base texture. The mesh shows the base texture in both cases.
  for (const auto& face : controller.faces()) EXPECT_FALSE(face.texture);
  EXPECT_EQ(faces.model.shown(), faces.model.base.get());
}

TEST(PuppetFaces, CollectedTexturesOutliveTheController) {
  still_faces_t faces;
  auto controller = faces.make();
  std::vector<std::shared_ptr<void>> textures;
  controller->collect_textures(textures);
  EXPECT_EQ(textures.size(), 6u);
  controller.reset();
  // The store holds a share of every image too, so it is emptied before counting. What remains is
  // the test's own list of faces and the collected list, which makes two.
  faces.store.images.clear();
  EXPECT_EQ(faces.textures[0].use_count(), 2);
}

}  // namespace
