/*
 * Keeps two views of the same state, so that tests can compare them. Op turns an operation into
 * scenario text with script() and into its expected effect with applied(), which maps one Holdings
 * to the next. read_holdings rebuilds a Holdings from stored preferences and then replays the
 * pending purchases on top of it. Notices follow the same pattern: expected_notice builds one,
 * while outbox_notices and relay_notices decode recorded ones into the same form. The readers
 * report bad data through a problem text and keep whatever they could read.
 */
#include "miner_ledger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <sstream>

#include "withdrawal/notice.h"

namespace faults {

namespace {

// Bit patterns of the floats stored in the "zan" keys, indexed by tier. Entry 1 is 1.2f, the value
// save_fault_test expects in zan1 after rent_r2.
constexpr std::array<std::uint32_t, kTierCount> kSlotCodeBits{0x3F8CCCCD, 0x3F99999A, 0x3FA66666, 0x3FB33333};
constexpr std::array<const char*, kTierCount> kCountKeys{"miner1", "miner2", "miner5", "miner9"};
constexpr std::array<const char*, kTierCount> kFlagKeys{"m1on", "m2on", "m5on", "m9on"};
constexpr std::array<const char*, kTierCount> kTierLabels{"R1", "R2", "R3", "R4"};
constexpr const char* kPendingPurchasesKey = "qzt.platform.purchases.pending";
constexpr const char* kOutboxKey = "qzt.outbox.notices";

std::optional<int> tier_of_code(float value) {
  for (int t = 0; t < kTierCount; ++t)
    if (std::bit_cast<std::uint32_t>(value) == kSlotCodeBits[static_cast<std::size_t>(t)]) return t;
  return std::nullopt;
}

const platform::PrefValue* find(const platform::store::PrefMap& values, const std::string& key) {
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

// A missing key and a value of another type both read as 0, so a caller that must tell them apart
// has to ask find() as well.
float float_at(const platform::store::PrefMap& values, const std::string& key) {
  const platform::PrefValue* v = find(values, key);
  const float* f = v == nullptr ? nullptr : std::get_if<float>(v);
  return f == nullptr ? 0.0f : *f;
}

std::string text_at(const platform::store::PrefMap& values, const std::string& key) {
  const platform::PrefValue* v = find(values, key);
  const std::string* s = v == nullptr ? nullptr : std::get_if<std::string>(v);
  return s == nullptr ? std::string() : *s;
}

// The receipt a relay notice carries: its summary opens with "SN: " and the receipt.
std::string receipt_of(const std::vector<std::pair<std::string, std::string>>& fields) {
  for (const auto& [name, value] : fields) {
    if (name != "miner" || !value.starts_with("SN: ")) continue;
    // The position of "<br>" counts from the start of the text, so the 4 characters of "SN: " come
    // off to give a length: in "SN: RFX1<br>R1: 0" it is 8, leaving 4 for "RFX1". Without a "<br>"
    // the rest of the text is the receipt.
    return value.substr(4, value.find("<br>") == std::string::npos ? std::string::npos : value.find("<br>") - 4);
  }
  return {};
}

}  // namespace

int Holdings::count(int tier) const { return static_cast<int>(std::count(slots.begin(), slots.end(), tier)); }

std::string describe_slots(const std::vector<int>& slots) {
  std::string out = "slots [";
  for (std::size_t i = 0; i < slots.size(); ++i)
    out += std::string(i > 0 ? " " : "") + kTierLabels[static_cast<std::size_t>(slots[i])];
  return out + "]";
}

std::string describe(const Holdings& h) { return std::to_string(h.coins) + " QZT, " + describe_slots(h.slots); }

bool Op::accepted(const Holdings& h) const { return kind == Kind::Withdraw && value >= 10 && value <= h.coins; }

// Works on a copy. A rental with all sixteen slots taken and a refused withdrawal both return the
// holdings unchanged.
Holdings Op::applied(const Holdings& h) const {
  Holdings next = h;
  switch (kind) {
    case Kind::TopUp: next.coins += value; break;
    case Kind::Rent:
      if (next.slots.size() < kSlots) next.slots.push_back(value);
      break;
    case Kind::Withdraw:
      if (accepted(h)) next.coins -= value;
      break;
    case Kind::Wait:
    case Kind::Settle: break;
  }
  return next;
}

std::string Op::script() const {
  switch (kind) {
    case Kind::TopUp: return "buy coins_" + std::to_string(value) + "\n";
    case Kind::Rent: return std::string("buy ") + kRentalProducts[static_cast<std::size_t>(value)] + "\n";
    case Kind::Withdraw:
      // After every top-up countdown has ended: its end hides the withdrawal panel, and the
      // dump must show the panel's message and receipt.
      return "wait 3.5\ncall Buttonscript.WithdrawalButton\ntype Withdrawscript.amount \"" + std::to_string(value) +
             "\"\ncall Withdrawscript.WithdrawalPayment\ndump\n";
    // Whole-number arithmetic on tenths: 25 gives "wait 2.5".
    case Kind::Wait: return "wait " + std::to_string(value / 10) + "." + std::to_string(value % 10) + "\n";
    case Kind::Settle: return "settle 2\n";
  }
  return {};
}

double Op::seconds() const {
  switch (kind) {
    // The 3.5 s wait that script() writes plus 0.1; the two must change together.
    case Kind::Withdraw: return 3.6;
    case Kind::Wait: return value / 10.0 + 0.1;
    default: return 0.1;
  }
}

ExpectedNotice expected_notice(const std::string& receipt, int amount, const Holdings& at, const Profile& profile) {
  std::string summary = "SN: " + receipt;
  // Every tier gets an entry, even at zero: one R2 rental gives "<br>R1: 0<br>R2: 1<br>R3:
  // 0<br>R4: 0", and a last "<br>" closes the text.
  for (int t = 0; t < kTierCount; ++t)
    summary += std::string("<br>") + kTierLabels[static_cast<std::size_t>(t)] + ": " + std::to_string(at.count(t));
  summary += "<br>";
  // The tests compare fields as a vector, so their order counts as much as their text.
  return {receipt,
          {{"apps", profile.email},
           {"uid", "Ondrell : QZT Vantor Miner"},
           {"coins", std::to_string(amount) + " QZT"},
           {"address", profile.wallet + " + " + profile.tag},
           {"miner", summary}}};
}

// Only the first problem is kept, and reading goes on after it. holdings.coins stays 0, because
// the stored balance mixes coins with mined income; mined_beyond separates them once the caller
// knows the coins.
FileHoldings read_holdings(const platform::store::PrefMap& values) {
  FileHoldings out;
  Holdings& h = out.holdings;
  // Counts only rentals already in "zan" keys. Pending ones are left out, since the stored counts
  // and flags do not include them yet.
  std::array<int, kTierCount> in_slots{};
  bool free_seen = false;
  for (int i = 1; i <= kSlots; ++i) {
    const std::string key = "zan" + std::to_string(i);
    const std::optional<int> tier = tier_of_code(float_at(values, key));
    if (!tier) {
      // An absent key is simply a free slot; a key that is present must hold a code.
      if (find(values, key) != nullptr && out.problem.empty())
        out.problem = key + " holds a value that is no slot code";
      free_seen = true;
      continue;
    }
    if (free_seen && out.problem.empty()) out.problem = key + " is occupied after a free slot";
    h.slots.push_back(*tier);
    ++in_slots[static_cast<std::size_t>(*tier)];
  }
  for (int t = 0; t < kTierCount; ++t) {
    const auto ti = static_cast<std::size_t>(t);
    const float count = float_at(values, kCountKeys[ti]);
    if (count != static_cast<float>(in_slots[ti]) && out.problem.empty())
      out.problem = std::string(kCountKeys[ti]) + " holds " + std::to_string(count) + " but " +
                    std::to_string(in_slots[ti]) + " slots hold " + kTierLabels[ti];
    const std::string flag = text_at(values, kFlagKeys[ti]);
    // A missing flag reads as empty text, which agrees with a tier without rentals.
    if ((in_slots[ti] > 0) != (flag == "ON") && out.problem.empty())
      out.problem =
          std::string(kFlagKeys[ti]) + " is \"" + flag + "\" with " + std::to_string(in_slots[ti]) + " rentals";
  }
  // The pending record: one purchase a line, "transaction<TAB>product"; granted as the next
  // start grants them, in order.
  std::istringstream pending(text_at(values, kPendingPurchasesKey));
  for (std::string line; std::getline(pending, line);) {
    if (line.empty()) continue;
    // With no tab, find returns npos and adding 1 wraps to 0, so the whole line is taken as the
    // product.
    const std::string product = line.substr(line.find('\t') + 1);
    bool known = false;
    for (int t = 0; t < kTierCount; ++t) {
      if (product != kRentalProducts[static_cast<std::size_t>(t)]) continue;
      // With all slots taken the rental grants nothing and is not counted, yet its product is
      // still known and so no problem.
      if (h.slots.size() < kSlots) {
        h.slots.push_back(t);
        ++out.pending_grants;
      }
      known = true;
    }
    for (int amount : kTopUpAmounts) {
      if (product != "coins_" + std::to_string(amount)) continue;
      out.pending_top_ups += amount;
      ++out.pending_grants;
      known = true;
    }
    if (!known && out.problem.empty()) out.problem = "the pending record holds \"" + line + "\"";
  }
  out.balance = float_at(values, "balbit");
  return out;
}

// Pending top-ups are not in the stored balance yet, so they are added first: balance 40.5 with 10
// pending against 50 coins leaves 0.5 mined.
double mined_beyond(const FileHoldings& file, long long coins) {
  return static_cast<double>(file.balance) + static_cast<double>(file.pending_top_ups) - static_cast<double>(coins);
}

// Sets problem only on failure and never clears it, as does relay_notices, so one string can
// collect from both calls.
std::vector<ExpectedNotice> outbox_notices(const platform::store::PrefMap& values, std::string& problem) {
  std::vector<ExpectedNotice> out;
  const auto notices = app::decode_notices(text_at(values, kOutboxKey));
  if (!notices) {
    problem = "the outbox cannot be read";
    return out;
  }
  for (const app::Notice& n : *notices) {
    ExpectedNotice e{n.receipt, {}};
    for (const platform::FormField& f : n.fields) e.fields.emplace_back(f.name, f.value);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<ExpectedNotice> relay_notices(const std::string& jsonl, std::string& problem) {
  std::vector<ExpectedNotice> out;
  // A line the relay is still appending has no line end yet; the next look sees it whole.
  std::istringstream in(jsonl.substr(0, jsonl.rfind('\n') == std::string::npos ? 0 : jsonl.rfind('\n') + 1));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // With exceptions off, malformed text comes back as a discarded value, so one bad line does
    // not end the reading.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("fields")) {
      problem = "the relay recorded a line that is no notice: " + line;
      continue;
    }
    ExpectedNotice e;
    // Each field is a pair of strings in an array, name first.
    for (const auto& field : j["fields"])
      e.fields.emplace_back(field[0].get<std::string>(), field[1].get<std::string>());
    // The receipt is taken from the summary text; it stays empty when no "miner" field opens with
    // "SN: ".
    e.receipt = receipt_of(e.fields);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace faults
