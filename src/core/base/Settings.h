#pragma once
// The settings record every subsystem reads, and the settings file kuvo.ini
// it lives in. Members are named after their keys in the file. Colours are
// 0x00BBGGRR values. Texts are code page 1252 bytes; paths are kept as the
// bytes they are.
#include <cstdint>
#include <string>

namespace kuvo {

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

struct oSettings {
    bool Besch = false;                           // point labels
    bool Laengen = false;                         // segment lengths
    bool Gitter = true;                           // grid
    bool LayerShown = true;                       // key "Layer?": background layer shown
    bool Area = true;                             // areas
    bool Fill = true;                             // areas filled, not outlined
    bool Linie = true;                            // lines
    bool Punkte = false;                          // point symbols
    bool Refresh = false;                         // automatic reload
    bool FreeText = true;                         // labels on a white background
    bool FlVario = true;                          // area colours chosen per area
    bool ShowMass = true;                         // numeric scale in the footer
    bool ShowLegende = true;                      // legend
    int ViewCode = 0;                             // colour coding bits; 0x10, 0x20 differences
    int KoordSystem = 0;                          // of new projects: 0 geographic, 1 Gauss-Krueger, 2 UTM
    int ZentralMeridian = 9;                      // degrees
    int Masstab = 0;                              // index into the scale table, 0 automatic
    int StartMasstab = 0;                         // scale index at start, 0 none
    bool ShowSymbols = true;                      // toolbar
    int RefreshZeit = 5;                          // seconds between automatic reloads
    int LayerOrder = 0;                           // layer under (0) or over (1) the project
    int HeightText = 8;                           // text size factor
    int HeightSymbol = 16;                        // symbol size, pixels
    int LineBright = 2;                           // line width, pixels
    std::uint32_t ColLayer = Rgb(140, 140, 140);  // layer pen; not stored
    int defPkt = 1;                               // point type of points set from the map
    std::uint32_t ColFlaeche = 255;
    std::uint32_t ColLine = 0;
    std::uint32_t ColText = 3662135;
    float Export = 4.2f;  // project file version; written, never read back
    std::string AktDir;   // folder of the last file opened or saved
    std::string AktExtension = "gpx";
    std::string Layer;  // path of the background layer file
    std::string Titel = "Karte";
    std::string Editor;          // see DefaultSettings()
    double DiffFaktor = 1000.0;  // magnification of difference vectors
    std::string OSMPath;         // tile cache folder, see DefaultSettings()
    // Selected tile server, -1 none: none until the user picks one (the
    // servers of the table may want a key, and a map of boxes helps nobody).
    int OSMServer = -1;
    bool OSMOnline = false;  // fetch every tile instead of using the cache
    int COMPort = -1;        // serial port number, -1 none; COMn is /dev/ttyS<n-1>
    long COMBaud = 4800;
    std::string COMDevice;  // serial device of the last recording, "" none
    // Megabytes all undo steps of a project may take; 0: a quarter of the
    // machine's memory. Written only when set.
    int UndoSpeicher = 0;

    bool operator==(const oSettings&) const = default;
};

// The main window's placement, stored in the same file.
struct oPlacement {
    int PosX = 100;
    int PosY = 100;
    int PosCx = 600;
    int PosCy = 415;
    bool PosUse = false;  // open the window at this place

    bool operator==(const oPlacement&) const = default;
};

// "$KUVO_CONFIG_DIR/", else "$XDG_CONFIG_HOME/Kuvo/", else "~/.config/Kuvo/".
// Always ends with '/'. Not created here: StoreSettings creates it when it
// writes, so that a program that only reads leaves no folder behind.
std::string SettingsFolder();
std::string SettingsFilePath();

// The tile cache: "$KUVO_CONFIG_DIR/tiles/" when that variable is set (it
// keeps everything of the program in one folder), else
// "$XDG_CACHE_HOME/Kuvo/tiles/", else "~/.cache/Kuvo/tiles/". Always ends
// with '/'. The tile cache creates it when it stores the first tile.
std::string DefaultTileCacheFolder();

// The defaults, including those taken from the environment: Editor is
// $VISUAL, else $EDITOR, else "xdg-open"; OSMPath is DefaultTileCacheFolder().
oSettings DefaultSettings();

// Sets the defaults, then reads the settings file over them. Numbers outside
// their valid range are corrected, Export always stays 4.2. Window placement
// goes to *placement (reset to its defaults first); *fixedStartScale is
// switched on (never off) when StartMasstab is above 0. Creates nothing.
// Returns whether the file could be opened; without it the defaults stand.
bool ReadSettings(oSettings& settings, oPlacement* placement = nullptr, bool* fixedStartScale = nullptr);

// Replaces the settings file atomically, creating its folder when missing.
// Returns whether it was written; on failure the old file stays as it was.
bool StoreSettings(const oSettings& settings, const oPlacement& placement);

}  // namespace kuvo
