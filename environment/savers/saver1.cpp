// Saver 1: stars that light up and fade on a black sky.
#include "saver_common.h"

int main() {
  return saver::Run([] {
    // Each star steps through stages 0-6, drawn characters ending with a blank that erases it.
    // Stages 7-26 are a dark wait before it moves.
    static const uint8_t kStages[][2] = {{0xFA, 0x08}, {0xF9, 0x07}, {'+', 0x0F}, {'*', 0x0F},
                                         {'+', 0x07}, {0xFA, 0x08}, {' ', 0x07}};
    static int column[40], row[40], stage[40];
    static bool started = false;
    if (!started) {
      // Starting stages at 7-26 makes the stars appear spread over the first 20 frames instead of
      // all at once.
      for (int i = 0; i < 40; ++i) stage[i] = 7 + saver::Random(20);
      started = true;
    }
    for (int i = 0; i < 40; ++i) {
      // At stage 27 (7 drawn plus 20 idle) a star moves to a random cell and restarts; a star
      // started at 26 appears on the first frame.
      if (++stage[i] >= 7 + 20) {
        column[i] = 1 + saver::Random(80);
        row[i] = 1 + saver::Random(25);
        stage[i] = 0;
      }
      if (stage[i] < 7) saver::Put(column[i], row[i], kStages[stage[i]][0], kStages[stage[i]][1]);
    }
  });
}
