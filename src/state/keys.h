#pragma once
// Every key of the preference store, the tier table and the slot codes, shared by the components.
//
// Slot codes are the 32-bit floats nearest 1.1, 1.2, 1.3 and 1.4, given by their bits so that no
// compiler or parse can move them; every test of a slot compares exact 32-bit equality.

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

namespace state {

inline constexpr std::string_view kBalance = "balbit";
inline constexpr std::string_view kReload = "call";
inline constexpr std::string_view kIsFirst = "IsFirst";
inline constexpr std::string_view kIsSecond = "IsSecond";
inline constexpr std::string_view kIsThird = "IsThird";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kEmail = "email";
inline constexpr std::string_view kWallet = "wallet";
inline constexpr std::string_view kTag = "tag";

inline constexpr int kSlotCount = 16;
inline constexpr std::array<std::string_view, kSlotCount> kSlotKeys{
    "zan1", "zan2",  "zan3",  "zan4",  "zan5",  "zan6",  "zan7",  "zan8",
    "zan9", "zan10", "zan11", "zan12", "zan13", "zan14", "zan15", "zan16"};

struct Tier {
  std::string_view label;          // "R1" .. "R4": every text the user sees
  int digit;                       // 1, 2, 5, 9: every key, field and template name
  std::uint32_t slot_code_bits;    // the 32-bit slot code
  std::string_view count_key;      // "miner1" ..
  std::string_view flag_key;       // "m1on" ..
  std::uint32_t earn_rate_bits;    // QZT per tick and slot
  std::string_view card_template;  // "kelbm1miner" ..
  std::string_view card_name;      // the name of its cards: the template's, then "(Clone)"
  std::string_view rental_handler;

  constexpr float slot_code() const { return std::bit_cast<float>(slot_code_bits); }
  constexpr float earn_rate() const { return std::bit_cast<float>(earn_rate_bits); }
};

inline constexpr std::array<Tier, 4> kTiers{{
    {"R1", 1, 0x3F8CCCCD, "miner1", "m1on", 0x3727C5AC, "kelbm1miner", "kelbm1miner(Clone)",
     "OnPurchaseCompleteVantorR1"},
    {"R2", 2, 0x3F99999A, "miner2", "m2on", 0x37A7C5AC, "kelbm2miner", "kelbm2miner(Clone)",
     "OnPurchaseCompleteVantorR2"},
    {"R3", 5, 0x3FA66666, "miner5", "m5on", 0x37FBA882, "kelbm5miner", "kelbm5miner(Clone)",
     "OnPurchaseCompleteVantorR3"},
    {"R4", 9, 0x3FB33333, "miner9", "m9on", 0x3827C5AC, "kelbm9miner", "kelbm9miner(Clone)",
     "OnPurchaseCompleteVantorR4"},
}};

// Exact 32-bit equality: no tolerance, no widening.
constexpr bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The tier whose code a slot holds (0 for R1 .. 3 for R4), -1 for a free slot. Floats that are
// equal and not NaN have equal bits, so one switch on the bits tests the four codes.
constexpr int slot_tier(float value) {
  switch (std::bit_cast<std::uint32_t>(value)) {
    case kTiers[0].slot_code_bits: return 0;
    case kTiers[1].slot_code_bits: return 1;
    case kTiers[2].slot_code_bits: return 2;
    case kTiers[3].slot_code_bits: return 3;
    default: return -1;
  }
}
static_assert(kTiers.size() == 4, "slot_tier names every tier");

// A slot is occupied when it holds one of the four codes exactly.
constexpr bool is_slot_code(float value) { return slot_tier(value) >= 0; }

static_assert(kTiers[0].slot_code() == 1.1f && kTiers[1].slot_code() == 1.2f && kTiers[2].slot_code() == 1.3f &&
              kTiers[3].slot_code() == 1.4f);
static_assert(kTiers[0].earn_rate() == 0.00001f && kTiers[1].earn_rate() == 0.00002f &&
              kTiers[2].earn_rate() == 0.00003f && kTiers[3].earn_rate() == 0.00004f);

}  // namespace state
