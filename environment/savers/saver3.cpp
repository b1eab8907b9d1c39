// Saver 3: green letters raining down the columns.
#include "saver_common.h"

int main() {
  return saver::Run([] {
    static int head[80];
    static bool started = false;
    if (!started) {
      // Heads start 0 to 39 rows above the screen, so the columns begin falling at different
      // times.
      for (int& h : head) h = -saver::Random(40);
      started = true;
    }
    for (int c = 0; c < 80; ++c) {
      int& h = head[c];
      ++h;
      // A bright green capital heads each column, a dim green small letter follows, and a blank 12
      // rows behind erases the trail's end.
      if (h >= 1 && h <= 25) saver::Put(c + 1, h, static_cast<uint8_t>('A' + saver::Random(26)), 0x0A);
      if (h - 1 >= 1 && h - 1 <= 25) saver::Put(c + 1, h - 1, static_cast<uint8_t>('a' + saver::Random(26)), 0x02);
      if (h - 12 >= 1 && h - 12 <= 25) saver::Put(c + 1, h - 12, ' ', 0x07);
      // Once the erasing blank has passed row 25, the column restarts up to 29 rows above the top.
      if (h - 12 > 25) h = -saver::Random(30);
    }
  });
}
