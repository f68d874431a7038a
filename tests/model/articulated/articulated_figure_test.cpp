// Articulated figures: creation, animation lookup by name, and the clock (starts past the end,
// truncated frame numbers, stepped ends with an end handler, loops, handlers that let go).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/articulated/articulated.h"
#include "tests/model/articulated/articulated_xml.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using namespace articulated_test;
using articulated::CArticulated;
using articulated::SAnimeRef;

// Builds a pack with one part, body, and gives each animation a single HIDE key at frame 0. The
// default of 3 frames lasts 0.1 s at 30 fps, the length the clock tests count on.
std::string Pack(const std::string& name, const std::vector<std::string>& animations, int frames = 3) {
  std::string animes;
  for (const std::string& animation : animations)
    animes += AnimeXml(animation, PartAnimeXml("body", AttributeXml("HIDE", KeyXml(0, "0"))), frames);
  return PackXml(name, PartXml("body", 0, -1), {}, animes);
}

class ArticulatedFigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
    // The order of the packs matters: the first one supplies the default animation, and the search
    // across packs follows this order. The names overlap on purpose: wait is in two packs, and
    // attack is both a pack and an animation of Extra.
    program_.write("articulated/fig/fig.sspj", ProjectXml({}, {"hero.ssae", "attack.ssae", "extra.ssae"}));
    program_.write("articulated/fig/hero.ssae", Pack("Hero", {"walk", "wait"}));
    program_.write("articulated/fig/attack.ssae", Pack("Attack", {"swing"}));
    program_.write("articulated/fig/extra.ssae", Pack("Extra", {"wait", "jump", "attack"}));
    // The path is relative to the articulated folder within the program folder, so the files must
    // be written and the folder set first.
    figure_ = Create("fig\\fig.sspj");
    ASSERT_NE(figure_, nullptr);
  }
  void TearDown() override {
    // The figure goes first, while the program folder is still set.
    figure_.reset();
    SetProgramFolder(L"");
  }

  // Captures stderr on every call, even when the caller wants no log. GoogleTest allows one stderr
  // capture at a time, so a caller must not have one open.
  static std::shared_ptr<CArticulated> Create(const char* path, std::string* log = nullptr) {
    testing::internal::CaptureStderr();
    std::shared_ptr<CArticulated> figure = CArticulated::Create(path);
    const std::string text = testing::internal::GetCapturedStderr();
    if (log) *log = text;
    return figure;
  }

  // Gives a lone dash for an empty reference and a dash after the colon for a pack without an
  // animation. A question mark stands for an animation without a pack, which no test expects, so
  // such a reference fails the comparison.
  static std::string Name(SAnimeRef ref) {
    if (!ref.pack) return ref.animation ? "?" : "-";
    return ref.pack->name + ":" + (ref.animation ? ref.animation->name : "-");
  }

  test_support::TempFolder program_;
  std::shared_ptr<CArticulated> figure_;
};

TEST_F(ArticulatedFigureTest, CreationFailuresLogTheirLine) {
  std::string log;
  EXPECT_EQ(Create(nullptr, &log), nullptr);
  EXPECT_NE(log.find("articulated::CArticulated::Create: error: path is null."), std::string::npos) << log;
  EXPECT_EQ(Create("", &log), nullptr);
  EXPECT_NE(log.find("path is null."), std::string::npos) << log;
  // A path that is present but leads nowhere gets past the null check and fails in the project
  // loader, hence the different line.
  EXPECT_EQ(Create("fig\\missing.sspj", &log), nullptr);
  EXPECT_NE(log.find("articulated::shared::GetProject: error: Articulated project load error."), std::string::npos)
      << log;
}

TEST_F(ArticulatedFigureTest, FirstUpdateStartsTheFirstAnimationLoopingUnlessOneWasSet) {
  EXPECT_FALSE(figure_->IsPlaying());
  // An update of zero seconds is enough to start the default animation, and it leaves the clock at
  // 0.
  figure_->Update(0.0);
  EXPECT_EQ(Name(figure_->CurrentAnimation()), "Hero:walk");
  EXPECT_TRUE(figure_->IsPlaying());
  EXPECT_TRUE(figure_->IsLooping());
  EXPECT_EQ(figure_->Time(), 0.0);

  const auto other = Create("fig\\fig.sspj");
  // Set before the first update, so that update must keep the animation, its start time and the
  // lack of looping.
  ASSERT_TRUE(other->SetAnimation(other->FindAnimation("jump"), false, 0.05));
  other->Update(0.0);
  EXPECT_EQ(Name(other->CurrentAnimation()), "Extra:jump");
  EXPECT_FALSE(other->IsLooping());
  EXPECT_EQ(other->Time(), 0.05);
}

TEST_F(ArticulatedFigureTest, NamesSelectAcrossPacksPreferringTheCurrentOne) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"attack:SWING", "Attack:swing"},  // pack and animation named, in any case
      {"Extra:walk", "Extra:-"},         // the pack has no such animation
      {"nope:swing", "-"},
      {"wait", "Hero:wait"},             // the current pack first
      {"attack", "Attack:swing"},        // a pack of that name with one animation
      {"jump", "Extra:jump"},            // the other packs in order
      {"missing", "-"},
  };
  // Makes Hero the current pack, which the unqualified names in the table depend on.
  figure_->Update(0.0);
  for (const Case& c : cases) EXPECT_EQ(Name(figure_->FindAnimation(c.name)), c.expected) << c.name;
  ASSERT_TRUE(figure_->SetAnimation(figure_->FindAnimation("jump"), true, 0.0));
  EXPECT_EQ(Name(figure_->FindAnimation("wait")), "Extra:wait");
  // With Extra current, its own animation called attack wins over the pack of that name, which was
  // the answer while Hero was current.
  EXPECT_EQ(Name(figure_->FindAnimation("attack")), "Extra:attack");
}

TEST_F(ArticulatedFigureTest, StartPastTheEndWrapsWhenLoopingAndShowsTheLastFrameOtherwise) {
  const SAnimeRef walk = figure_->FindAnimation("walk");  // 3 frames at 30 fps: 0.1 s
  ASSERT_TRUE(figure_->SetAnimation(walk, false, 5.0));
  EXPECT_FALSE(figure_->IsPlaying());
  // The start time of 5.0 is cut to the length, 0.1 s. That would be frame 3, one past the last,
  // so the frame is held at 2.
  EXPECT_EQ(figure_->Time(), 3.0 / 30.0);
  EXPECT_EQ(figure_->CurrentFrame(), 2);
  ASSERT_TRUE(figure_->SetAnimation(walk, true, 0.25));
  EXPECT_TRUE(figure_->IsPlaying());
  EXPECT_EQ(figure_->Time(), std::fmod(0.25, 3.0 / 30.0));
  // 0.25 wraps to 0.05, and 0.05 * 30 = 1.5 is cut to frame 1.
  EXPECT_EQ(figure_->CurrentFrame(), 1);

  // An incomplete reference changes nothing.
  EXPECT_FALSE(figure_->SetAnimation({walk.pack, nullptr}, false, 0.0));
  EXPECT_EQ(figure_->Time(), std::fmod(0.25, 3.0 / 30.0));
}

TEST_F(ArticulatedFigureTest, FrameNumbersAreTruncatedNeverRounded) {
  const SAnimeRef walk = figure_->FindAnimation("walk");
  ASSERT_TRUE(figure_->SetAnimation(walk, false, 0.0333));
  // 0.0333 * 30 = 0.999, which rounding would turn into frame 1; 0.034 * 30 = 1.02 does reach it.
  EXPECT_EQ(figure_->CurrentFrame(), 0);
  ASSERT_TRUE(figure_->SetAnimation(walk, false, 0.034));
  EXPECT_EQ(figure_->CurrentFrame(), 1);
  ASSERT_TRUE(figure_->SetAnimation(walk, false, 0.0));
  figure_->Update(0.0333);
  EXPECT_EQ(figure_->CurrentFrame(), 0);
  // The clock keeps the time and not the frame, so 0.0333 + 0.0007 = 0.034 crosses into frame 1.
  figure_->Update(0.0007);
  EXPECT_EQ(figure_->CurrentFrame(), 1);
}

TEST_F(ArticulatedFigureTest, EndHandlerRunsOncePerEndWhileLongUpdatesAreStepped) {
  const SAnimeRef walk = figure_->FindAnimation("walk");
  std::vector<double> past_end;
  figure_->SetEndHandler([&](const std::shared_ptr<CArticulated>& figure, double past) {
    past_end.push_back(past);
    // Restarts at the overrun, so the time past the end is carried into the next run instead of
    // being lost.
    figure->SetAnimation(walk, false, past);
  });
  ASSERT_TRUE(figure_->SetAnimation(walk, false, 0.0));
  figure_->Update(0.2);
  // Steps of 1/15 s end the 0.1 s animation after the second and the third; one step of 0.2 s
  // would have ended it once.
  ASSERT_EQ(past_end.size(), 2u);
  // Two steps reach 2/15 s, about 0.0333 s past the end. The restart begins there, and the third
  // step brings it to 0.1 s, an end with almost nothing left over.
  EXPECT_NEAR(past_end[0], 2.0 / 15.0 - 0.1, 1e-12);
  EXPECT_NEAR(past_end[1], 0.0, 1e-12);
  EXPECT_TRUE(figure_->IsPlaying());
  EXPECT_NEAR(figure_->Time(), 0.0, 1e-12);  // the remaining sliver applied

  // Without an end handler the animation stops on its last frame.
  figure_->SetEndHandler(nullptr);
  figure_->Update(0.5);
  EXPECT_FALSE(figure_->IsPlaying());
  // The clock stops at the largest double below 0.1, so that truncation still gives frame 2. This
  // differs from a start past the end, which leaves the time at exactly the length.
  EXPECT_EQ(figure_->Time(), std::nextafter(0.1, 0.0));
  EXPECT_EQ(figure_->CurrentFrame(), 2);
}

TEST_F(ArticulatedFigureTest, LoopNeverCallsTheEndHandler) {
  int ends = 0;
  figure_->SetEndHandler([&](const std::shared_ptr<CArticulated>&, double) { ++ends; });
  ASSERT_TRUE(figure_->SetAnimation(figure_->FindAnimation("walk"), true, 0.0));
  figure_->Update(0.25);
  figure_->Update(0.01);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(figure_->IsPlaying());
  // 0.25 + 0.01 = 0.26 s passes the end twice and wraps to 0.06.
  EXPECT_NEAR(figure_->Time(), 0.06, 1e-12);
}

TEST_F(ArticulatedFigureTest, HandlerLettingGoOfTheLastOwnerEndsTheUpdateAtOnce) {
  int ends = 0;
  // A weak reference lets the test see the figure's destruction without keeping it alive.
  std::weak_ptr<CArticulated> watch = figure_;
  // The handler resets figure_ in the middle of the update, so the calls go through a plain
  // pointer. It must not be used once Update has returned.
  CArticulated* figure = figure_.get();
  figure->SetEndHandler([&](const std::shared_ptr<CArticulated>&, double) { ++ends; });
  ASSERT_TRUE(figure->SetAnimation(figure->FindAnimation("walk"), false, 0.0));
  // The update handler runs before the clock moves. It drops the last owner, so the 0.5 s that
  // would have ended the animation is never applied.
  figure->SetUpdateHandler([this](const std::shared_ptr<CArticulated>&, double) { figure_.reset(); });
  figure->Update(0.5);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(ends, 0);  // the clock never moved

  figure_ = Create("fig\\fig.sspj");
  figure = figure_.get();
  watch = figure_;
  figure->SetEndHandler([&](const std::shared_ptr<CArticulated>&, double) {
    ++ends;
    // Here the owner is dropped from inside the end handler. The handler runs once, and the rest
    // of the 0.5 s is abandoned with the figure.
    figure_.reset();
  });
  ASSERT_TRUE(figure->SetAnimation(figure->FindAnimation("walk"), false, 0.0));
  figure->Update(0.5);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(ends, 1);
}

}  // namespace
