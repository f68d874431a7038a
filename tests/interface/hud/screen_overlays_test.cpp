// The screen overlays: the pulse of the alarm and silence pictures, the alarm's sounds and their
// fade-out on the null audio output, the sound ducking of the silence and the miasma tint.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "device/sound/sound_cache.h"
#include "device/sound/volume_duck.h"
#include "interface/hud/alert.h"
#include "interface/hud/alert_sound_fade.h"
#include "interface/hud/anacoustic.h"
#include "interface/hud/miasma.h"
#include "interface/hud/sound_mute.h"
#include "platform/sound/audio_output.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "tests/interface/hud/drawer_fixture.h"
#include "widget/image_box.h"

namespace {

using velkor::Interface::alert_t;
using velkor::Interface::anacoustic_t;
using velkor::Interface::override_image_t;
using velkor::sound::duck_factor;
using velkor::sound::duck_group_t;

constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so phase times add up without drift

// The message clock for the alarm tests, read through a plain function, which is why it sits
// outside the fixture. It only moves in AlarmSounds::Tick and runs on from one test to the next.
std::uint32_t fake_ticks = 0;
std::uint32_t FakeTicks() { return fake_ticks; }

// Low byte first, as WAV files store numbers. The braces build the string from two characters, so
// zero bytes are kept and do not end it early.
std::string U16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16)); }

// A mono 16-bit sound of four quiet samples.
std::string ShortWav() {
  // The RIFF size of 44 counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 16
  // of the data chunk. The byte rate is 44100 samples x 2 bytes = 88200, and four samples make 8
  // bytes of data.
  std::string bytes = "RIFF" + U32(44) + "WAVEfmt " + U32(16) + U16(1) + U16(1) + U32(44100) + U32(88200) +
                      U16(2) + U16(16) + "data" + U32(8);
  for (int i = 0; i < 4; ++i) bytes += U16(100);
  return bytes;
}

// Overlays are shown and hidden through the cockpit, which refers to them weakly, and advance with
// the fixture's frames. Alert returns an owning pointer, so tests that wait for an overlay to end
// hold a weak_ptr.
class ScreenOverlays : public ::testing::Test, protected drawer_test::DrawerFixture {
 protected:
  void Run(double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 64.0 + 0.5); ++frame) Frame(kFrame);
  }
  std::shared_ptr<alert_t> Alert() const { return cockpit_->alert.lock(); }
};

TEST_F(ScreenOverlays, AShownOverlayPulsesThroughItsFourPhases) {
  cockpit_->show_alert(true);
  const std::shared_ptr<alert_t> alert = Alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->picture->alpha(), 0.0);
  EXPECT_EQ(alert->picture->priority, alert_t::priority);
  struct step_t {
    double seconds;
    override_image_t::phase_t phase;
    double alpha;
  };
  // One cycle is 0.75 s of fading in, 0.5 s of holding, 1.5 s of fading out and 1.5 s of pause. A
  // phase that is exactly used up already reports the next one, so after 0.75 s the overlay is
  // holding with alpha 1. The last two steps show the cycle starting over.
  const step_t steps[] = {
      {0.375, override_image_t::fading_in, 0.5},  {0.375, override_image_t::holding, 1.0},
      {0.5, override_image_t::fading_out, 1.0},   {0.75, override_image_t::fading_out, 0.5},
      {0.75, override_image_t::pausing, 0.0},     {1.5, override_image_t::fading_in, 0.0},
      {0.375, override_image_t::fading_in, 0.5},
  };
  double at = 0.0;
  for (const step_t& step : steps) {
    Run(step.seconds);
    at += step.seconds;
    SCOPED_TRACE(at);
    EXPECT_EQ(alert->phase, step.phase);
    EXPECT_DOUBLE_EQ(alert->picture->alpha(), step.alpha);
  }
  Frame(0.5, false);
  EXPECT_DOUBLE_EQ(alert->picture->alpha(), 0.5) << "a frame whose time stands changes nothing";
  EXPECT_DOUBLE_EQ(alert->phase_time, 0.375);
}

TEST_F(ScreenOverlays, AHideDuringTheFadeInSkipsTheHoldAndEndsInThePause) {
  cockpit_->show_anacoustic(true);
  std::weak_ptr<anacoustic_t> overlay = cockpit_->anacoustic;
  Run(0.25);
  cockpit_->show_anacoustic(false);
  // The hide came 0.25 s into the 0.75 s fade-in, and these 0.5 s finish it. A hide does not cut
  // the picture off; it only changes what follows the fade-in.
  Run(0.5);
  EXPECT_EQ(overlay.lock()->picture->alpha(), 1.0) << "the fade-in completes";
  Frame(kFrame);
  EXPECT_EQ(overlay.lock()->phase, override_image_t::fading_out) << "no hold after a hide";
  Run(1.5);
  ASSERT_FALSE(overlay.expired());
  EXPECT_EQ(overlay.lock()->phase, override_image_t::pausing);
  EXPECT_EQ(overlay.lock()->picture->alpha(), 0.0);
  // A shown overlay would wait out the pause and pulse again. A hidden one ends here, which the
  // weak pointer can tell because the test holds no owning one.
  Frame(kFrame);
  EXPECT_TRUE(overlay.expired()) << "the first frame of the pause ends it";

  cockpit_->show_anacoustic(true);
  EXPECT_FALSE(cockpit_->anacoustic.expired()) << "a later show makes a new overlay";
}

TEST_F(ScreenOverlays, AShowWhileFadingOutReusesTheOverlayAndASecondShowChangesNothing) {
  cockpit_->show_alert(true);
  const std::shared_ptr<alert_t> alert = Alert();
  Run(0.046875);
  cockpit_->show_alert(true);
  // Three frames (0.046875 s) have come off the delay. If the second show had restarted the
  // countdown, it would be back at the full sound_delay.
  EXPECT_DOUBLE_EQ(alert->sound_countdown, alert_t::sound_delay - 0.046875) << "the countdowns keep running";
  cockpit_->show_alert(false);
  // The fade-in ends at 0.75 s and the hide skips the hold, so about 1.05 s after the first show
  // the overlay is fading out and still there to be reused.
  Run(1.0);
  cockpit_->show_alert(true);
  EXPECT_EQ(Alert(), alert);
  EXPECT_TRUE(alert->shown);
  EXPECT_EQ(alert->alarm_countdown, alert_t::alarm_delay) << "a new show restarts the countdowns";
}

TEST_F(ScreenOverlays, TwoSilenceHoldersShareOneDuckingThatEndsAfterBoth) {
  cockpit_->show_anacoustic(true);
  // While a ducking is active, acquire hands out the token that already exists. The ducking lasts
  // as long as anyone owns that token, so holders need no count of their own.
  std::shared_ptr<int> other = velkor::Interface::sound_mute_t::acquire(*core_);
  const std::shared_ptr<velkor::Interface::sound_mute_t> controller = velkor::Interface::sound_mute_t::current();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(cockpit_->anacoustic.lock()->mute_token, other) << "one token while it ducks";

  Frame(0.25);
  EXPECT_EQ(duck_factor(duck_group_t::others), 0.0) << "other sounds are muted at once";
  // Music moves by 1 per second, so 0.25 s takes it from 1 to 0.75, while the other sounds drop to
  // 0 in the same frame.
  EXPECT_DOUBLE_EQ(duck_factor(duck_group_t::music), 0.75);
  Frame(0.25, false);
  EXPECT_DOUBLE_EQ(duck_factor(duck_group_t::music), 0.75) << "a frame whose time stands changes nothing";
  Run(1.0);
  EXPECT_EQ(duck_factor(duck_group_t::music), 0.0);

  cockpit_->show_anacoustic(false);
  Frame(0.25);
  EXPECT_EQ(duck_factor(duck_group_t::music), 0.0) << "still held by the other token";
  std::weak_ptr<int> token = other;
  // The overlay has given up its share after the hide, so this drops the last owner. The next
  // frame brings the other sounds back at once, and the music climbs from 0 to 0.5 in half a
  // second.
  other.reset();
  Frame(0.5);
  EXPECT_TRUE(token.expired());
  EXPECT_EQ(duck_factor(duck_group_t::others), 1.0);
  EXPECT_DOUBLE_EQ(duck_factor(duck_group_t::music), 0.5);
  Frame(0.5);
  // The test still owns the controller through its local pointer, so current() must be cleared
  // when the ducking ends and not only when the object is destroyed.
  EXPECT_EQ(velkor::Interface::sound_mute_t::current(), nullptr) << "back at full volume it ends";
  EXPECT_EQ(duck_factor(duck_group_t::music), 1.0);
}

TEST_F(ScreenOverlays, MiasmaLevelsReadTheirOpacityFromTheConfiguration) {
  struct case_t {
    const char* name;
    double levels;
    std::int32_t level;
    std::int32_t opacity;
  };
  // Fractions 0.1 x (n + 1) at ids 55 + 3n.
  const case_t cases[] = {
      {"no levels: the first entry", 0, 4, 25},    {"a level below the last", 3, 1, 51},
      {"past the last: the last", 3, 5, 76},        {"negative: the last", 3, -1, 76},
      {"the last level itself", 3, 2, 76},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig({{53, c.levels}, {55, 0.1}, {58, 0.2}, {61, 0.3}});
    EXPECT_EQ(velkor::Interface::miasma_opacity(c.level), c.opacity);
  }
}

TEST_F(ScreenOverlays, TheMiasmaTintRollsTowardItsOpacityOrJumpsWhenImmediate) {
  // Two levels with targets of 127 (0.5 x 255, cut) and 255.
  WriteConfig({{53, 2.0}, {55, 0.5}, {58, 1.0}});
  cockpit_->set_miasma(0, false);
  const std::shared_ptr<velkor::Interface::miasma_t> tint = cockpit_->miasma.lock();
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->picture->alpha(), 0.0);
  EXPECT_EQ(tint->picture->priority, velkor::Interface::miasma_t::priority);
  Frame(0.5);
  // 127 away: 127^0.75 x 0.5 x 0.2 x 15 = 56.0...
  EXPECT_EQ(tint->opacity.truncated(), 56);
  EXPECT_DOUBLE_EQ(tint->picture->alpha(), 56 / 255.0);
  // The step shrinks with the remaining distance, so the test allows ample time for the tint to
  // arrive. It must then stop at exactly 127 and clear dirty.
  Run(10.0);
  EXPECT_EQ(tint->picture->alpha(), 127 / 255.0);
  EXPECT_FALSE(tint->dirty);

  cockpit_->set_miasma(1, true);
  EXPECT_EQ(cockpit_->miasma.lock(), tint) << "one tint for the battle";
  EXPECT_EQ(tint->picture->alpha(), 1.0) << "an immediate level shows at once";
}

TEST(AlarmFadeVolumes, EachTickTakesATenthOfTheGain) {
  struct case_t {
    std::int32_t volume;
    bool audible;
    std::int32_t next;
  };
  // A volume above 0 is treated as 0. From -8989 down nothing audible is left, so the function
  // returns false and the test does not look at next.
  const case_t cases[] = {
      {0, true, -151},      {100, true, -151},  {-151, true, -320},   {-3292, true, -8989},
      {-8989, false, 0},    {-10000, false, 0}, {-20000, false, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.volume);
    std::int32_t next = 0;
    EXPECT_EQ(velkor::Interface::faded_volume(c.volume, next), c.audible);
    if (c.audible) { EXPECT_EQ(next, c.next); }
  }
}

// The alarm's sounds on the null audio output, their fade-out on the message queue's timer.
class AlarmSounds : public ScreenOverlays {
 protected:
  // The tick source and the manual output are chosen before the sound engine starts. The queue and
  // the sound cache are shared by the whole process, so both are emptied to keep an earlier test's
  // timers and sounds out.
  void SetUp() override {
    platform::win::ResetMessageQueue();
    platform::win::SetTickSource(FakeTicks);
    platform::sound::SetOutputKind(platform::sound::OutputKind::Manual);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    velkor::sound::reset_cache();
    program_.write("sound/ef026.wav", ShortWav());
    program_.write("sound/sc700.wav", ShortWav());
  }
  void TearDown() override {
    // The cockpit and the core go first, so no overlay is destroyed after the engine that holds
    // its sounds. The Tick further down has to run while the fake clock and the message queue are
    // still in place.
    cockpit_.reset();
    core_.reset();
    DestroyDirectSound();
    Tick();  // the fade queue lets go of sounds that went with the engine
    velkor::sound::reset_cache();
    platform::win::ResetMessageQueue();
    platform::win::SetTickSource(nullptr);
    platform::sound::SetOutputKind(platform::sound::OutputKind::System);
  }

  static std::size_t Sounds() {
    // The engine's list is read under its lock. Without an engine the count is 0.
    SoundLockGuard guard(g_SoundLock);
    return g_DirectSound != nullptr ? g_DirectSound->sounds().size() : 0;
  }
  // 100 ms of the message clock, with its due timers dispatched.
  static void Tick() {
    fake_ticks += 100;
    platform::win::MSG message;
    // Takes timer messages only, and at most eight, so a timer that keeps coming due cannot hold
    // the loop forever.
    for (int taken = 0; taken < 8 && platform::win::PeekMessage(&message, nullptr, platform::win::WM_TIMER,
                                                                platform::win::WM_TIMER, platform::win::PM_REMOVE);
         ++taken)
      platform::win::DispatchMessage(&message);
  }
};

TEST_F(AlarmSounds, TheSoundsComeAtTheirTimesAndTheAlarmFadesOutAfterAHide) {
  cockpit_->show_alert(true);
  const std::shared_ptr<alert_t> alert = Alert();
  // Four frames stop short of the 0.1 s delay, and three more reach 0.109 s. The 1.875 s after
  // that end at 1.984 s, just before the alarm's 2 s, and the next two frames pass it.
  Run(0.0625);
  EXPECT_EQ(Sounds(), 0u);
  Run(0.046875);
  EXPECT_EQ(Sounds(), 1u) << "\"ef026\" 0.1 s after the show";
  Run(1.875);
  EXPECT_TRUE(alert->alarm_sounds.empty());
  Run(0.03125);
  ASSERT_EQ(alert->alarm_sounds.size(), 1u) << "\"sc700\" 2 s after the show";
  // Kept only to compare addresses. The overlay lets this sound go when the next alarm starts, so
  // it must not be used after that.
  DSSound* first_alarm = alert->alarm_sounds[0];
  Run(12.0);
  ASSERT_EQ(alert->alarm_sounds.size(), 1u) << "and every 12 s";
  EXPECT_NE(alert->alarm_sounds[0], first_alarm);
  // The two are "ef026" and the new alarm.
  EXPECT_EQ(Sounds(), 2u) << "the previous alarm's sound is let go";

  // The hide empties the overlay's list and hands the sound to the fade queue, so the pointer is
  // taken beforehand. It stays valid while the queue holds the sound, which the loop asserts
  // before each read.
  DSSound* alarm = alert->alarm_sounds[0];
  cockpit_->show_alert(false);
  EXPECT_TRUE(alert->alarm_sounds.empty());
  ASSERT_EQ(velkor::Interface::fading_sound_count(), 1u);
  // Each value is the previous one put through faded_volume, starting from 0. After ten ticks the
  // volume is -8989, and the eleventh finds nothing audible and lets the sound go.
  const std::int32_t expected[] = {-151, -320, -512, -733, -995, -1315, -1727, -2307, -3292, -8989};
  for (const std::int32_t volume : expected) {
    Tick();
    ASSERT_EQ(velkor::Interface::fading_sound_count(), 1u);
    EXPECT_EQ(alarm->volume(), volume);
  }
  Tick();
  EXPECT_EQ(velkor::Interface::fading_sound_count(), 0u);
  EXPECT_EQ(Sounds(), 1u) << "the faded alarm is stopped and released";
}

TEST_F(AlarmSounds, AHideBeforeTheAlarmLeavesNothingToFade) {
  cockpit_->show_alert(true);
  // One second is past the 0.1 s of "ef026" but short of the alarm's 2 s, so the hide has no alarm
  // sound to pass to the fade queue.
  Run(1.0);
  cockpit_->show_alert(false);
  EXPECT_EQ(velkor::Interface::fading_sound_count(), 0u);
  EXPECT_EQ(Sounds(), 1u) << "\"ef026\" plays on";
}

}  // namespace
