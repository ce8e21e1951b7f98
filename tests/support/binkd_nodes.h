// Two binkd nodes on 127.0.0.1, for tests where mail travels between tossers through a real
// mailer (Debian's binkd) instead of by copying files.
#pragma once

#include <string>
#include <vector>

namespace kavel::testing {

// Whether Debian's binkd is on the PATH (tests with it skip without it).
bool binkdInstalled();

// One side of a session: its 4D address ("2:280/1"), its Binkley-style outbound for the zone of
// that address (flow files such as 01180002.flo naming what to send) and its inbound.
struct BinkdNode {
  std::string address;
  std::string outbound;
  std::string inbound;
};

// What one session gave.
struct BinkdSession {
  bool ok = false;                   // the poll ended well within the time allowed
  std::vector<std::string> arrived;  // names of the files new in the receiving inbound, sorted
  std::string failure;               // when not ok: why, with both nodes' logs
  std::string logs;                  // both nodes' logs
};

// Node `to` listens as a server on a free port of 127.0.0.1; node `from` polls it once and sends
// what its outbound holds for it. Both configurations and logs are kept in a scratch directory
// of their own. The poll is given at most limitSeconds to end (a generous bound, not a measure);
// every binkd started here is gone when this returns.
BinkdSession binkdSend(const BinkdNode& from, const BinkdNode& to, int limitSeconds = 60);

}  // namespace kavel::testing
