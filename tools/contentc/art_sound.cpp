// Sounds generated from note lists: one or more voices (tracks) of a simple wave, mixed into a
// mono 16-bit WAV file.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string_view>

#include "package_art.h"

namespace contentc {
namespace {

// Synthesises audio from JSON: MakeSound hands each voice to AddTrack, which adds its samples into
// one shared buffer of doubles, and then converts the sum to 16-bit samples behind a WAV header.
// Every voice starts at sample 0, so voices sound together and the longest one sets the length.
// Mixing in doubles lets the sum pass 1 for a while; clipping happens once, after the last voice.
constexpr int kRate = 22050;

// One voice: every note of it, one after another, added into `mix`.
void AddTrack(const nlohmann::json& t, double masterVolume, std::vector<double>& mix, const std::string& what) {
  if (!t.is_object() || !t.contains("notes") || !t["notes"].is_array() || t["notes"].empty())
    throw std::runtime_error(what + ": needs a \"notes\" list of [frequency, seconds]");
  const std::string wave = t.value("wave", std::string("sine"));
  if (wave != "sine" && wave != "square" && wave != "triangle" && wave != "saw" && wave != "noise")
    throw std::runtime_error(what + ": unknown wave \"" + wave + "\" (sine, square, triangle, saw, noise)");
  // Fetched as JSON rather than as a double, so a value of the wrong type reaches the check below
  // and gets its message.
  const nlohmann::json vol = t.value("volume", nlohmann::json(0.4));
  const nlohmann::json dec = t.value("decay", nlohmann::json(0));
  if (!vol.is_number() || !(vol.get<double>() > 0 && vol.get<double>() <= 1))
    throw std::runtime_error(what + ": volume must be in (0, 1]");
  // decay: seconds for a note to fall to a third, so plucks and drums die away; 0 holds it.
  if (!dec.is_number() || dec.get<double>() < 0 || dec.get<double>() > 30)
    throw std::runtime_error(what + ": decay must be 0..30 seconds");
  const double volume = vol.get<double>() * masterVolume, decay = dec.get<double>();
  std::mt19937 noise(12345);  // fixed seed: the same file on every build
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  // Position in the wave, counted in cycles. It carries over from note to note, so a change of
  // pitch continues the wave instead of jumping back to its start.
  double phase = 0;
  std::size_t at = 0;
  for (const auto& note : t["notes"]) {
    if (!note.is_array() || note.size() != 2 || !note[0].is_number() || !note[1].is_number())
      throw std::runtime_error(what + ": each note is [frequency, seconds]");
    const double freq = note[0].get<double>(), secs = note[1].get<double>();
    if (!(freq >= 0 && freq <= 10000 && secs > 0 && secs <= 30))
      throw std::runtime_error(what + ": note out of range (0..10000 Hz, up to 30 s)");
    const int n = static_cast<int>(secs * kRate);
    // Grows the buffer only where this voice outlasts the earlier ones; new samples start silent
    // and existing ones are kept.
    if (mix.size() < at + n) mix.resize(at + n, 0.0);
    for (int i = 0; i < n; ++i) {
      // Short attack and release so notes do not click.
      const double tt = static_cast<double>(i) / kRate;
      // The smallest of full level, a 4 ms rise and a 15 ms fall wins. A note shorter than 19 ms
      // therefore never reaches full level.
      double env = std::min({1.0, tt / 0.004, (secs - tt) / 0.015});
      if (decay > 0) env *= std::exp(-tt / decay);
      double v = 0;
      // Frequency 0 is a rest for the pitched waves, but noise has no pitch and sounds anyway.
      if (freq > 0 || wave == "noise") {
        const double p = phase - std::floor(phase);
        if (wave == "sine") v = std::sin(2 * std::numbers::pi * p);
        else if (wave == "square") v = p < 0.5 ? 1 : -1;
        else if (wave == "triangle") v = 4 * std::abs(p - 0.5) - 1;
        else if (wave == "saw") v = 2 * p - 1;
        else v = uni(noise);
      }
      // At 441 Hz this adds 0.02, so a cycle takes 50 samples.
      phase += freq / kRate;
      mix[at + i] += v * env * volume;
    }
    at += n;
  }
}

}  // namespace

Bytes MakeSound(const std::string& soundName, const nlohmann::json& description) {
  const std::string where = "sound " + soundName;
  if (!description.is_object()) throw std::runtime_error(where + ": needs a \"notes\" list of [frequency, seconds]");
  std::vector<double> mix;
  if (description.contains("tracks")) {
    const auto& tracks = description["tracks"];
    if (!tracks.is_array() || tracks.empty()) throw std::runtime_error(where + ": \"tracks\" must be a list of voices");
    // Scales all voices together: a master of 0.5 and a voice left at its default 0.4 give 0.2.
    const nlohmann::json master = description.value("volume", nlohmann::json(1.0));
    if (!master.is_number() || !(master.get<double>() > 0 && master.get<double>() <= 1))
      throw std::runtime_error(where + ": volume must be in (0, 1]");
    for (std::size_t i = 0; i < tracks.size(); ++i)
      AddTrack(tracks[i], master.get<double>(), mix, where + ", track " + std::to_string(i + 1));
  } else {
    // Here "volume" is the voice's own and AddTrack reads it, so passing it as master too would
    // apply it twice.
    AddTrack(description, 1.0, mix, where);
  }
  std::vector<std::int16_t> samples;
  samples.reserve(mix.size());
  // Two voices peaking together at 0.7 sum to 1.4, which is cut to 1 and stored as 32000.
  for (double v : mix) samples.push_back(static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 32000));
  // A 44-byte RIFF header and the samples, little-endian, written into a buffer sized once.
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  // The writers below do no bounds checks, so the header fields must add up to exactly 44 bytes.
  Bytes wav(44 + static_cast<std::size_t>(dataBytes));
  std::size_t at = 0;
  // Lowest byte first: 22050 (0x5622) in four bytes becomes 22 56 00 00.
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto tag = [&](std::string_view t) {
    for (char c : t) wav[at++] = static_cast<std::uint8_t>(c);
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes. One second of sound has 44100 data bytes, so
  // this field holds 44136 in a file of 44144.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
  // mono 16-bit.
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return wav;
}

}  // namespace contentc
