// A raw nodelist shaped like the world's, for the measurements: zones of 40 regions of 8 nets
// of 10 to 49 nodes, a hub every 25 nodes, the odd Pvt, Hold and Down entry, lines of the usual
// length with flags, CR LF, a ^Z at the end. The same seed gives the same list. With sysops
// above 0 the sysop names repeat: that many distinct ones, in turn (1: one name for all), as a
// list of systems run by few people has them; with 0 every entry has a name of its own.
#pragma once

#include <string>

namespace kavel::bench {

inline std::string generateRawNodelist(int entries, int sysops = 0) {
  std::string t = ";A Generated nodelist for the KAVEL benchmarks\r\n";
  const char* kw[] = {"", "", "", "", "", "", "", "Pvt", "Hold", "Down"};
  int made = 0, zone = 0, region = 0;
  unsigned seed = 12345;
  auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  auto sysopName = [&](int entry) {
    const unsigned own = rnd();  // drawn for every entry: the rest of the list stays the same
    if (sysops <= 0) return "Firstname_Lastname" + std::to_string(own);
    const int k = entry % sysops;
    return "Firstname" + std::to_string(k * 7 % 13) + "_Lastname" + std::to_string(k);
  };
  while (made < entries) {
    ++zone;
    t += "Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) +
         "_Coordinator,Somewhere,Zone_Coord,1-555-0000,33600,CM,XA,IBN\r\n";
    ++made;
    for (int r = 0; r < 40 && made < entries; ++r) {
      ++region;
      t += "Region," + std::to_string(10 * zone + r + 1) + ",Region_" + std::to_string(region) +
           ",A_Country,Region_Coord,1-555-1000,33600,CM,IBN\r\n";
      ++made;
      for (int n = 0; n < 8 && made < entries; ++n) {
        const int net = 100 * zone + 20 * r + n + 1000;
        t += "Host," + std::to_string(net) + ",Net_" + std::to_string(net) +
             "_Coordinator,A_City,Net_Host,1-555-2000,33600,CM,XA,IBN,ITN\r\n";
        ++made;
        const int nodes = 10 + static_cast<int>(rnd() % 40);
        for (int f = 1; f <= nodes && made < entries; ++f) {
          std::string k = f % 25 == 1 ? "Hub" : kw[rnd() % 10];
          t += k + "," + std::to_string(f) + ",Some_Bulletin_Board_" + std::to_string(made) +
               ",A_Town_Nearby," + sysopName(made) + ",1-555-" +
               std::to_string(1000 + rnd() % 9000) + ",33600,CM,XA,V34,IBN,INA:bbs" +
               std::to_string(made) + ".example.org\r\n";
          ++made;
        }
      }
    }
  }
  return t + "\x1A";
}

}  // namespace kavel::bench
