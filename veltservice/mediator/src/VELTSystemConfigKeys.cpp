/*
 * Pairs configuration key paths with rules for how each key is read and, for the product-info set,
 * how it is written. The tables are parallel: row n of g_PrdinfoConfigRules belongs to row n of
 * g_PrdinfoConfigfMap, and entry n of g_MenuCaptionReads belongs to row n of g_MenuCaptionMap.
 * Adding, removing or moving a key therefore means changing both tables at the same position. The
 * number leading each map row repeats that position, running 0 to 55 in the product-info map and 0
 * to 17 in the menu map.
 */
#include "VELTSystemConfigRules.h"

// Rows 13 to 46 hold the addresses of our content-server services, one service
// per row in a fixed order. No service name is the beginning of another, so a
// path maps back to exactly one row.
const VELT_CONFIG_KEY_MAP g_PrdinfoConfigfMap[kPrdinfoConfigCount] = {
    {0, "db/menu/system/data-service"},
    {1, "db/comss/countrycode"},
    {2, "db/menu/support/shoplogo"},
    {3, "db/menu/Portavo/Auto-Start_Settings/Channel-bound_Apps_Ticker"},
    {4, "memory/dorn/support_soccer_panel"},
    {5, "memory/dorn/support_ontv_panel"},
    {6, "memory/dorn/support_newson_panel"},
    {7, "memory/dorn/support_mycontents_panel"},
    {8, "memory/dorn/support_game_panel"},
    {9, "memory/dorn/support_clips_panel"},
    {10, "memory/dorn/support_apps_panel"},
    {11, "db/system/pnp_country"},
    {12, "db/menu/system/change_pin"},
    {13, "rtc/db/comss/gpmurl/api"},
    {14, "rtc/db/comss/gpmurl/contents"},
    {15, "rtc/db/comss/gpmurl/search"},
    {16, "rtc/db/comss/gpmurl/recommend"},
    {17, "rtc/db/comss/gpmurl/epg"},
    {18, "rtc/db/comss/gpmurl/vod"},
    {19, "rtc/db/comss/gpmurl/store"},
    {20, "rtc/db/comss/gpmurl/account"},
    {21, "rtc/db/comss/gpmurl/notice"},
    {22, "rtc/db/comss/gpmurl/banner"},
    {23, "rtc/db/comss/gpmurl/update"},
    {24, "rtc/db/comss/gpmurl/voice"},
    {25, "rtc/db/comss/gpmurl/sports"},
    {26, "rtc/db/comss/gpmurl/news"},
    {27, "rtc/db/comss/gpmurl/weather"},
    {28, "rtc/db/comss/gpmurl/games"},
    {29, "rtc/db/comss/gpmurl/kids"},
    {30, "rtc/db/comss/gpmurl/channels"},
    {31, "rtc/db/comss/gpmurl/advert"},
    {32, "rtc/db/comss/gpmurl/analytics"},
    {33, "rtc/db/comss/gpmurl/family"},
    {34, "rtc/db/comss/gpmurl/health"},
    {35, "rtc/db/comss/gpmurl/fitness"},
    {36, "rtc/db/comss/gpmurl/learning"},
    {37, "rtc/db/comss/gpmurl/photo"},
    {38, "rtc/db/comss/gpmurl/podcast"},
    {39, "rtc/db/comss/gpmurl/radio"},
    {40, "rtc/db/comss/gpmurl/shopping"},
    {41, "rtc/db/comss/gpmurl/social"},
    {42, "rtc/db/comss/gpmurl/ticker"},
    {43, "rtc/db/comss/gpmurl/travel"},
    {44, "rtc/db/comss/gpmurl/cloud"},
    {45, "rtc/db/comss/gpmurl/remote"},
    {46, "rtc/db/comss/gpmurl/support"},
    {47, "db/setting/accessibility/tts"},
    {48, "db/mw/mso_config"},
    {49, "rtc/db/comss/gpmurl/extra"},
    {50, "rtc/db/comss/gpmurl/music"},
    {51, "memory/org.vireo.emanual-app/active_category"},
    {52, "file/private/sound/volume/MasterMuteOn"},
    {53, "memory/function-osd/number_pad_show"},
    {54, "memory/function-osd/virtual_remote_show"},
    {55, "db/netflix/status"},
};

// Write rules: LowByte only at 0 and 51, ReadOnly at 1, 2, 4 and 6 to 10, NotSupported only at 3,
// and NoSuchKey at every other row. Row 5 is the one panel flag among 4 to 10 whose write rule is
// NoSuchKey. Read kinds: DataService only at 0, Bool at 4 to 10 and 47, Int at 11 and 51 to 54,
// and String everywhere else, including every gpmurl row (13 to 46, 49 and 50). A new key needs
// its rule placed at the same index as its path.
const VELT_CONFIG_KEY_RULE g_PrdinfoConfigRules[kPrdinfoConfigCount] = {
    {ConfigRead::DataService, ConfigWrite::LowByte},  // 0
    {ConfigRead::String, ConfigWrite::ReadOnly},  // 1
    {ConfigRead::String, ConfigWrite::ReadOnly},  // 2
    {ConfigRead::String, ConfigWrite::NotSupported},  // 3
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 4
    {ConfigRead::Bool, ConfigWrite::NoSuchKey},  // 5
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 6
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 7
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 8
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 9
    {ConfigRead::Bool, ConfigWrite::ReadOnly},  // 10
    {ConfigRead::Int, ConfigWrite::NoSuchKey},  // 11
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 12
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 13
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 14
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 15
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 16
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 17
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 18
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 19
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 20
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 21
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 22
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 23
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 24
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 25
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 26
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 27
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 28
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 29
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 30
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 31
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 32
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 33
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 34
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 35
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 36
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 37
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 38
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 39
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 40
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 41
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 42
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 43
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 44
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 45
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 46
    {ConfigRead::Bool, ConfigWrite::NoSuchKey},  // 47
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 48
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 49
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 50
    {ConfigRead::Int, ConfigWrite::LowByte},  // 51
    {ConfigRead::Int, ConfigWrite::NoSuchKey},  // 52
    {ConfigRead::Int, ConfigWrite::NoSuchKey},  // 53
    {ConfigRead::Int, ConfigWrite::NoSuchKey},  // 54
    {ConfigRead::String, ConfigWrite::NoSuchKey},  // 55
};

// Rows 0 to 11 are caption paths, 12 and 13 accessibility, and 16 and 17 subtitle. Two paths also
// sit in g_PrdinfoConfigfMap: the Channel-bound_Apps_Ticker path (row 14 here, row 3 there) and
// the tts path (row 15 here, row 47 there). Renaming either path means editing both maps, and a
// lookup by path alone finds a row in each table.
const VELT_CONFIG_KEY_MAP g_MenuCaptionMap[kMenuCaptionCount] = {
    {0, "db/menu/caption/caption"},
    {1, "db/menu/caption/captionmode"},
    {2, "db/menu/caption/digitalcaptionoptions/size"},
    {3, "db/menu/caption/digitalcaptionoptions/fontstyle"},
    {4, "db/menu/caption/digitalcaptionoptions/fontcolor"},
    {5, "db/menu/caption/digitalcaptionoptions/fontopacity"},
    {6, "db/menu/caption/digitalcaptionoptions/backgroundcolor"},
    {7, "db/menu/caption/digitalcaptionoptions/backgroundopacity"},
    {8, "db/menu/caption/digitalcaptionoptions/edgetype"},
    {9, "db/menu/caption/digitalcaptionoptions/edgecolor"},
    {10, "db/menu/caption/digitalcaptionoptions/windowcolor"},
    {11, "db/menu/caption/digitalcaptionoptions/windowopacity"},
    {12, "db/menu/system/accessibility/focuszoom"},
    {13, "db/menu/system/accessibility/highcontrast"},
    {14, "db/menu/Portavo/Auto-Start_Settings/Channel-bound_Apps_Ticker"},
    {15, "db/setting/accessibility/tts"},
    {16, "db/menu/subtitle/subtitle"},
    {17, "db/menu/subtitle/subtitlemode"},
};

// Every entry is Int except two: row 14 reads as ChannelBoundText and row 15 as Bool. The ticker
// path is thus read as ChannelBoundText through this table but as String through row 3 of
// g_PrdinfoConfigRules, while tts reads as Bool in both. Unlike the product-info table, this one
// holds no write rule, so nothing here states whether these keys can be written.
const MenuRead g_MenuCaptionReads[kMenuCaptionCount] = {
    MenuRead::Int,  // 0
    MenuRead::Int,  // 1
    MenuRead::Int,  // 2
    MenuRead::Int,  // 3
    MenuRead::Int,  // 4
    MenuRead::Int,  // 5
    MenuRead::Int,  // 6
    MenuRead::Int,  // 7
    MenuRead::Int,  // 8
    MenuRead::Int,  // 9
    MenuRead::Int,  // 10
    MenuRead::Int,  // 11
    MenuRead::Int,  // 12
    MenuRead::Int,  // 13
    MenuRead::ChannelBoundText,  // 14
    MenuRead::Bool,  // 15
    MenuRead::Int,  // 16
    MenuRead::Int,  // 17
};
