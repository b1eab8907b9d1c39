// A small adventure in memory for the runtime's fuzz targets: three
// locations, four objects (one a lit lamp, one a container numbered above
// the locations), a few words.
#pragma once
#include "adventure.h"

inline void MakeFuzzWorld(rt::Database* db) {
  db->verbs = {{"norte", 1}, {"coger", 20}, {"coge", 20}, {"mirar", 22}};
  db->nouns = {{"llave", 51}, {"lampa", 50}, {"cofre", 58}, {"todo", 55}};
  db->preps = {{"en", 1}, {"con", 2}};
  for (int i = 0; i < 3; ++i) {
    rt::Location l;
    l.description = "Sala " + std::to_string(i);
    l.exits[0] = {1, static_cast<uint8_t>((i + 1) % 3)};
    if (i == 2) l.flags = 0;
    db->locations.push_back(l);
  }
  db->objects = {{51, 0, 1, 0, "una llave"}, {50, 1, 2, rt::kAttrLight, "una lámpara"},
                 {58, 0, 9, rt::kAttrContainer, "un cofre"}, {55, 3, 1, rt::kAttrWearable, "una capa"}};
  db->messages = {"uno", "dos"};
  db->object_texts = {"a", "b", "c", "d"};
}
