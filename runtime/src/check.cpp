// Checks only what is named directly: an indirect parameter is known only at
// run time, so it neither raises a finding nor counts as a use.
#include "check.h"

#include <array>
#include <bitset>

#include "game.h"

namespace rt {

namespace {

// Which parameter of a command names an object, a location, a message...
struct Role {
  cmd::Code command;
  int param;
  char kind;  // o object, l location, m message, s system message, p process
};
constexpr Role kRoles[] = {
    {cmd::kAt, 0, 'l'},       {cmd::kNotat, 0, 'l'},    {cmd::kGoto, 0, 'l'},
    {cmd::kListat, 0, 'l'},   {cmd::kPrintloc, 0, 'l'}, {cmd::kCountat, 0, 'l'},
    {cmd::kPlace, 1, 'l'},    {cmd::kIsat, 1, 'l'},     {cmd::kIsnotat, 1, 'l'},
    {cmd::kJat, 1, 'l'},      {cmd::kJnotat, 1, 'l'},   {cmd::kPresent, 0, 'o'},
    {cmd::kAbsent, 0, 'o'},   {cmd::kWorn, 0, 'o'},     {cmd::kNotworn, 0, 'o'},
    {cmd::kCarried, 0, 'o'},  {cmd::kNotcarr, 0, 'o'},  {cmd::kGet, 0, 'o'},
    {cmd::kDrop, 0, 'o'},     {cmd::kWear, 0, 'o'},     {cmd::kRemove, 0, 'o'},
    {cmd::kCreate, 0, 'o'},   {cmd::kDestroy, 0, 'o'},  {cmd::kSwap, 0, 'o'},
    {cmd::kSwap, 1, 'o'},     {cmd::kPlace, 0, 'o'},    {cmd::kIsat, 0, 'o'},
    {cmd::kIsnotat, 0, 'o'},  {cmd::kPutin, 0, 'o'},    {cmd::kTakeout, 0, 'o'},
    {cmd::kOname, 0, 'o'},    {cmd::kOdesc, 0, 'o'},    {cmd::kIscont, 0, 'o'},
    {cmd::kWearable, 0, 'o'}, {cmd::kCanget, 0, 'o'},   {cmd::kJpresent, 1, 'o'},
    {cmd::kJabsent, 1, 'o'},  {cmd::kJcarried, 1, 'o'}, {cmd::kJnotcarr, 1, 'o'},
    {cmd::kJworn, 1, 'o'},    {cmd::kJnotworn, 1, 'o'}, {cmd::kMes, 0, 'm'},
    {cmd::kMessage, 0, 'm'},  {cmd::kMesat, 0, 'm'},    {cmd::kSysmess, 0, 's'},
    {cmd::kProcess, 0, 'p'},
};

struct Lookup {
  // roles[code] holds up to three (param, kind) pairs
  std::vector<std::vector<std::pair<int, char>>> roles;
  Lookup() : roles(static_cast<size_t>(kCommandCount)) {
    for (const Role& r : kRoles) roles[r.command].emplace_back(r.param, r.kind);
  }
};

const Lookup& Table() {
  static const Lookup table;
  return table;
}

std::string Where(const Process& p, const Instr& in) {
  return WhereInstr(p, in) + Cp(", «") + kCommands[in.code].name + " " +
         std::to_string(in.p[0].value) + Cp("»");
}

}  // namespace

std::vector<std::string> CheckDatabase(const Database& db) {
  const Lookup& t = Table();
  std::vector<std::string> out;
  size_t dropped = 0;
  auto add = [&](std::string s) {
    if (out.size() < kMaxFindings) out.push_back(std::move(s));
    else ++dropped;
  };
  const size_t nobj = db.objects.size(), nloc = db.locations.size();
  std::bitset<256> called, obj_placed, loc_entered, verb_used, noun_used;
  bool indirect_process = false;
  called.set(kResponseProcess).set(kInputProcess).set(kAfterOrderProcess).set(kStartProcess);

  for (int n = 0; n < kProcessCount; ++n) {
    const Process* p = db.processes[static_cast<size_t>(n)].get();
    if (!p) continue;
    for (const Entry& e : p->entries)
      for (const Header& h : e.headers) {
        verb_used.set(h.verb);
        noun_used.set(h.noun);
      }
    std::vector<bool> jumped(p->code.size(), false);
    for (const Instr& in : p->code)
      if (in.target >= 0 && static_cast<size_t>(in.target) < jumped.size() && in.code != cmd::kLabel)
        jumped[static_cast<size_t>(in.target)] = true;
    for (size_t i = 0; i < p->code.size(); ++i) {
      const Instr& in = p->code[i];
      if (in.code >= static_cast<size_t>(kCommandCount)) continue;
      if (in.code == cmd::kLabel && !jumped[i] && in.p[0].value < p->names.size())
        add(p->file + Cp(": la etiqueta «") + p->names[in.p[0].value] + Cp("» no es destino de ningún salto"));
      if (in.code == cmd::kProcess && in.p[0].indirect) indirect_process = true;
      // Words compared or stored into the order's flags count as used.
      if ((in.code == cmd::kEq || in.code == cmd::kNoteq || in.code == cmd::kLet) && !in.p[0].indirect &&
          !in.p[1].indirect) {
        uint16_t v = in.p[1].value & 0xFF;
        if (in.p[0].value == kFlagVerb) verb_used.set(v);
        if (in.p[0].value == kFlagNoun || in.p[0].value == kFlagNoun2) noun_used.set(v);
      }
      // An exit opened during play makes its direction a used word.
      if (in.code == cmd::kSetexit && in.count > 1 && !in.p[1].indirect) {
        verb_used.set(in.p[1].value & 0xFF);
        noun_used.set(in.p[1].value & 0xFF);
      }
      // So do words the order's conditions compare (VERB, NOUN, NOUN2).
      if (in.count > 0 && !in.p[0].indirect) {
        const uint16_t v = in.p[0].value & 0xFF;
        if (in.code == cmd::kVerb) verb_used.set(v);
        if (in.code == cmd::kNoun || in.code == cmd::kNoun2) noun_used.set(v);
      }
      if (in.code == cmd::kSynonym && !in.p[0].indirect) verb_used.set(in.p[0].value & 0xFF);
      if (in.code == cmd::kSynonym && !in.p[1].indirect) noun_used.set(in.p[1].value & 0xFF);
      for (auto [param, kind] : t.roles[in.code]) {
        if (param >= in.count || in.p[param].indirect) continue;
        const unsigned v = in.p[param].value;
        switch (kind) {
          case 'o':
            if (v >= nobj) add(Where(*p, in) + ": el objeto " + std::to_string(v) + " no existe");
            else if (in.code == cmd::kCreate || in.code == cmd::kPlace || in.code == cmd::kSwap)
              obj_placed.set(v);
            break;
          case 'l': {
            // Where an object can be, a location number may also say worn,
            // carried, not created or a container's inside; the player
            // can only be at a real location.
            const bool player = in.code == cmd::kGoto || in.code == cmd::kAt || in.code == cmd::kNotat;
            bool special = !player && v >= kNotCreated;
            for (size_t o = 0; o < nobj && !special && !player; ++o)
              special = (db.objects[o].attributes & kAttrContainer) && db.Inside(o) == v;
            if (v >= nloc && !special) add(Where(*p, in) + ": la localidad " + std::to_string(v) + " no existe");
            else if (in.code == cmd::kGoto && v < 256) loc_entered.set(v);
            break;
          }
          case 'm':
            if (v >= db.messages.size()) add(Where(*p, in) + ": el mensaje " + std::to_string(v) + " no existe");
            break;
          case 's':
            if (v >= db.system_messages.size())
              add(Where(*p, in) + ": el mensaje del sistema " + std::to_string(v) + " no existe");
            break;
          case 'p':
            if (v < static_cast<unsigned>(kProcessCount) && !db.processes[v])
              add(Where(*p, in) + ": el proceso " + std::to_string(v) + " no existe");
            if (v < 256) called.set(v);
            break;
        }
      }
    }
  }
  for (int n = 0; n < kProcessCount; ++n)
    if (db.processes[static_cast<size_t>(n)] && !called[static_cast<size_t>(n)])
      add("Proceso " + std::to_string(n) + " (" + db.processes[static_cast<size_t>(n)]->file + ")" +
          (indirect_process ? Cp(": ningún «process» lo nombra (hay llamadas con indirección)")
                            : Cp(": ningún «process» lo llama")));

  for (size_t l = 0; l < nloc; ++l)
    for (const Exit& x : db.locations[l].exits) {
      if (x.direction == defs::kNoExit) continue;
      verb_used.set(x.direction);
      noun_used.set(x.direction);
      if (x.destination >= nloc)
        add("Localidad " + std::to_string(l) + ": una salida lleva a la localidad " + std::to_string(x.destination) +
            ", que no existe");
      else if (x.destination != l)
        loc_entered.set(x.destination);
    }
  // The start location is wherever process 255 puts the player; location 0
  // is where a game stands before it does.
  loc_entered.set(0);
  for (const Object& o : db.objects)
    if (o.location < nloc) loc_entered.set(o.location);
  for (size_t l = 0; l < nloc && l < 256; ++l)
    if (!loc_entered[l])
      add("Localidad " + std::to_string(l) + Cp(": ninguna salida llega a ella ni un «goto» la nombra"));

  for (size_t o = 0; o < nobj; ++o) {
    noun_used.set(db.objects[o].noun);
    if (db.objects[o].location == kNotCreated && !obj_placed[o])
      add("Objeto " + std::to_string(o) + Cp(": no se crea ni se coloca nunca («create», «place», «swap»)"));
  }

  auto words = [&](const std::vector<Word>& list, const std::bitset<256>& used, const char* what) {
    for (const Word& w : list)
      if (!used[w.code])
        add(std::string(what) + Cp(" «") + w.text + Cp("» (") + std::to_string(w.code) + Cp("): no se usa"));
  };
  words(db.verbs, verb_used, "Verbo");
  words(db.nouns, noun_used, "Nombre");
  // Prepositions are not judged: the parser needs every one to read an
  // order ("mete la moneda en el cofre" would take "en" for an unknown
  // word), whether or not an entry compares it.
  if (dropped) out.back() = "... y " + std::to_string(dropped + 1) + Cp(" más");
  return out;
}

std::vector<std::string> DiagnoseDirectory(Database* db, const std::string& kit_dir, bool* playable) {
  std::string error = LoadDatabase(db, kit_dir);
  *playable = error.empty();
  if (!error.empty()) return {Cp("La base de datos no se puede jugar: ") + error};
  return CheckDatabase(*db);
}

}  // namespace rt
