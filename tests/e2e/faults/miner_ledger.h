#pragma once
// What the kill tests expect the store to hold: a ledger of the operations a script made, and
// the holdings the app has once every purchase paid for is granted.
//
// Holdings are compared as whole coins and slots. The balance also gains mined income, a
// fraction of a coin over a whole series of runs, which is bounded separately; every other
// change of the balance is a whole number of QZT.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/store_reader.h"

namespace faults {

inline constexpr int kTierCount = 4;
inline constexpr int kSlots = 16;
inline constexpr std::array<const char*, kTierCount> kRentalProducts{"rent_r1", "rent_r2", "rent_r3", "rent_r4"};
inline constexpr std::array<int, 7> kTopUpAmounts{1, 2, 3, 5, 10, 25, 50};
// The highest earn rate of a slot, QZT a second, times sixteen slots.
inline constexpr double kMostMinedPerSecond = 16 * 0.00004;

// The profile every series saves first; every notice carries it.
struct Profile {
  std::string name = "Ada Tester";
  std::string email = "ada@example.test";
  std::string wallet = "QZTwallet42";
  std::string tag = "tag-7";
};

struct Holdings {
  long long coins = 0;     // whole QZT: top-ups granted minus withdrawals accepted
  std::vector<int> slots;  // the tier (0..3) in each occupied slot, from "zan1" on
  bool operator==(const Holdings&) const = default;
  int count(int tier) const;
};

std::string describe(const Holdings& h);
std::string describe_slots(const std::vector<int>& slots);

struct Op {
  enum class Kind { TopUp, Rent, Withdraw, Wait, Settle };
  Kind kind = Kind::Wait;
  int value = 0;  // coins of a top-up or withdrawal, tier of a rental, tenths of a second of a wait

  // Whether a withdrawal of this op is accepted with these holdings: at least 10 and no more
  // than the balance. Scripts only ask for amounts where mined income cannot tip the answer.
  bool accepted(const Holdings& h) const;
  Holdings applied(const Holdings& h) const;
  // The script lines of the op.
  std::string script() const;
  // Virtual seconds it runs at most (for the bound on mined income).
  double seconds() const;
};

// A withdrawal's notice as the relay must hear it.
struct ExpectedNotice {
  std::string receipt;
  std::vector<std::pair<std::string, std::string>> fields;
};
ExpectedNotice expected_notice(const std::string& receipt, int amount, const Holdings& at, const Profile& profile);

// The store file read as holdings: the slots and counts it holds, with the purchases still on
// its pending record granted by the shop's rules (first free slot; none when all are taken).
struct FileHoldings {
  Holdings holdings;
  double mined = 0;  // the balance beyond `holdings.coins` (mined income), once `coins` is known
  float balance = 0;
  long long pending_top_ups = 0;
  int pending_grants = 0;  // pending purchases that grant something when delivered
  std::string problem;     // set when the file breaks an invariant of its own
};
FileHoldings read_holdings(const platform::store::PrefMap& values);
// The mined part of the balance for holdings of `coins`.
double mined_beyond(const FileHoldings& file, long long coins);

// The notices the outbox of the store holds: receipt and fields of each.
std::vector<ExpectedNotice> outbox_notices(const platform::store::PrefMap& values, std::string& problem);
// The notices the relay recorded (a notices.jsonl file).
std::vector<ExpectedNotice> relay_notices(const std::string& jsonl, std::string& problem);

}  // namespace faults
