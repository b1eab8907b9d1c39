// GLIFOS, the game font editor: one set of ADV in mode 13h with the mouse.
#pragma once
#include <string>
#include <vector>

namespace fonts {

// Exit codes besides 0 (a confirmed exit).
constexpr int kErrorNoMouse = 2;
constexpr int kErrorArguments = 3;
constexpr int kErrorInvalidFont = 4;
constexpr int kErrorNoData = 5;  // GLIFOS.DAT missing or damaged
constexpr int kErrorNoGraphics = 6;  // nothing can show mode 13h

inline constexpr char kNoMouseMessage[] = "No se encuentra rat\xA2n o es desconocido.";
inline constexpr char kArgumentsMessage[] = "Error en los par\xA0metros.La sintaxis es: GLIFOS N\xA7Set";
inline constexpr char kNoDataMessage[] =
    "No se puede leer GLIFOS.DAT (letras y botones de GLIFOS); reinstale el kit.";
inline constexpr char kNoGraphicsMessage[] =
    "Aqu\xA1 no se ven gr\xA0" "ficos. Use GLIFOS en un escritorio (X11 o Wayland) o en un terminal "
    "con gr\xA0" "ficos kitty o sixel (VXKIT_GRAPHICS=kitty o sixel para forzarlos). "
    "Pulse una tecla para terminar.";
inline constexpr char kTitleLine[] = "GLIFOS 5.0  Editor de fonts de VXR";
inline constexpr char kClosingLine[] = "GLIFOS 5.0  Fin de la edici\xA2n de fonts.";
inline constexpr char kSavedMessage[] = " Fichero ha sido grabado";
inline constexpr char kNotSavedMessage[] = " ERROR: no se pudo grabar";

// `words` are the command line's words; `data_path` the Linux path of
// GLIFOS.DAT. Returns the exit code.
int RunGlifos(const std::vector<std::string>& words, const std::string& data_path);

}  // namespace fonts
