// The built-in tables: 12 characters, 15 monsters, 34 items and 16 spells.
// The pictures they name are listed in data/ui/sheet.txt; the glyph names
// come from data/font/glyphs.txt at compile time.
#include "render/glyph_codes.h"
#include "state/records.h"

namespace {

// Portraits; the bosses 13 and 14 share one.
constexpr TexelRect kPortraits[CHARACTER_COUNT + MONSTER_COUNT] = {
    {952, 0, 1064, 112},  // オーリン
    {1068, 0, 1180, 112},  // かぼ子
    {1184, 0, 1296, 112},  // ルフィーア
    {1332, 0, 1444, 112},  // ガウル
    {1572, 0, 1684, 112},  // ペリナール
    {1040, 116, 1152, 228},  // ヨルン
    {644, 224, 756, 336},  // ミネルバ
    {1040, 232, 1152, 344},  // ジータ
    {1520, 276, 1632, 388},  // グレーティア
    {1020, 424, 1132, 536},  // エーデルガルト
    {1136, 424, 1248, 536},  // エカテリーナ
    {768, 436, 880, 548},  // ヘカテー
    {1348, 612, 1468, 732},  // 精霊
    {1472, 612, 1592, 732},  // 獣人
    {1596, 612, 1716, 732},  // 一角獣
    {1720, 612, 1840, 732},  // ワーウルフ
    {1844, 612, 1964, 732},  // パンプキン
    {1348, 736, 1468, 856},  // ヴァンプ
    {940, 1712, 1060, 1832},  // エビルアイ
    {1064, 1712, 1184, 1832},  // リリス
    {1188, 1712, 1308, 1832},  // ドラゴン
    {940, 1836, 1060, 1956},  // デーモン
    {1064, 1836, 1184, 1956},  // 大蜘蛛
    {1188, 1836, 1308, 1956},  // オーク
    {884, 436, 996, 548},  // イプシロン
    {1692, 1304, 1804, 1416},  // アルファ
    {1692, 1304, 1804, 1416},  // ベータ
};

constexpr TexelRect kNameLabels[CHARACTER_COUNT + MONSTER_COUNT] = {
    {1764, 738, 1900, 758},  // オーリン
    {1904, 738, 2040, 758},  // かぼ子
    {1472, 760, 1608, 780},  // ルフィーア
    {1612, 760, 1748, 780},  // ガウル
    {1752, 760, 1888, 780},  // ペリナール
    {1892, 760, 2028, 780},  // ヨルン
    {1472, 782, 1608, 802},  // ミネルバ
    {1612, 782, 1748, 802},  // ジータ
    {1752, 782, 1888, 802},  // グレーティア
    {1892, 782, 2028, 802},  // エーデルガルト
    {1472, 804, 1608, 824},  // エカテリーナ
    {1612, 804, 1748, 824},  // ヘカテー
    {1752, 804, 1888, 824},  // 精霊
    {1892, 804, 2028, 824},  // 獣人
    {1472, 826, 1608, 846},  // 一角獣
    {1612, 826, 1748, 846},  // ワーウルフ
    {1752, 826, 1888, 846},  // パンプキン
    {1892, 826, 2028, 846},  // ヴァンプ
    {1472, 848, 1608, 868},  // エビルアイ
    {1612, 848, 1748, 868},  // リリス
    {1752, 848, 1888, 868},  // ドラゴン
    {1892, 848, 2028, 868},  // デーモン
    {1680, 886, 1816, 906},  // 大蜘蛛
    {1680, 908, 1816, 928},  // オーク
    {1680, 930, 1816, 950},  // イプシロン
    {1680, 952, 1816, 972},  // アルファ
    {1680, 974, 1816, 994},  // ベータ
};

// Items 6..9 have no pictures.
constexpr TexelRect kItemNames[ITEM_COUNT] = {
    {1680, 996, 1816, 1016},  // 薬草
    {1680, 1018, 1816, 1038},  // 大薬草
    {1680, 1040, 1816, 1060},  // 魔法草
    {1680, 1062, 1816, 1082},  // 魔法エキス
    {1880, 1062, 2016, 1082},  // 毒消し
    {1680, 1084, 1816, 1104},  // 麻痺消し
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {1880, 1084, 2016, 1104},  // レイピア
    {1680, 1106, 1816, 1126},  // ロングソード
    {1880, 1106, 2016, 1126},  // キルソード
    {1680, 1128, 1816, 1148},  // 木の杖
    {1880, 1128, 2016, 1148},  // 銀の杖
    {1680, 1150, 1816, 1170},  // 鋭い爪
    {1880, 1150, 2016, 1170},  // 鋭い牙
    {1680, 1172, 1816, 1192},  // 火球
    {1880, 1172, 2016, 1192},  // 火球＋毒牙
    {1680, 1194, 1816, 1214},  // 火球＋麻痺牙
    {1880, 1194, 2016, 1214},  // プロテクター
    {1680, 1216, 1816, 1236},  // アイアンメイル
    {1880, 1216, 2016, 1236},  // なし
    {1680, 1238, 1816, 1258},  // ローブ
    {1880, 1238, 2016, 1258},  // 銀のローブ
    {1680, 1260, 1816, 1280},  // アムレット
    {1880, 1260, 2016, 1280},  // 魔法の小舟
    {1680, 1282, 1816, 1302},  // 鉄の鍵
    {1880, 1282, 2016, 1302},  // 銅の鍵
    {1332, 1326, 1468, 1346},  // 白金の鍵
    {1332, 1348, 1468, 1368},  // 白の鍵
    {1332, 1370, 1468, 1390},  // 青の鍵
    {1332, 1392, 1468, 1412},  // 赤の鍵
    {1332, 1414, 1468, 1434},  // 黒の鍵
};

constexpr TexelRect kSpellNames[SPELL_COUNT] = {
    {1332, 1436, 1468, 1456},  // ほのお
    {1332, 1458, 1468, 1478},  // ほのおの輪
    {940, 1960, 1076, 1980},  // ほのおの嵐
    {1080, 1960, 1216, 1980},  // いやし
    {940, 1982, 1076, 2002},  // いやしの風
    {1080, 1982, 1216, 2002},  // 大いやし
    {940, 2004, 1076, 2024},  // 大いやしの風
    {1080, 2004, 1216, 2024},  // どくけし
    {940, 2026, 1076, 2046},  // どくけしの風
    {1080, 2026, 1216, 2046},  // まひけし
    {852, 658, 988, 678},  // まひけしの風
    {992, 658, 1128, 678},  // まもり
    {1132, 658, 1268, 678},  // まほうのたて
    {852, 680, 988, 700},  // まもりの風
    {992, 680, 1128, 700},  // たての風
    {1132, 680, 1268, 700},  // 守りの光
};

constexpr TexelRect kItemTexts[ITEM_COUNT] = {
    {1472, 738, 1760, 758},  // 薬草
    {1096, 886, 1384, 906},  // 大薬草
    {1388, 886, 1676, 906},  // 魔法草
    {1096, 908, 1384, 928},  // 魔法エキス
    {1388, 908, 1676, 928},  // 毒消し
    {1096, 930, 1384, 950},  // 麻痺消し
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {0, 0, 0, 0},  // 未定
    {1388, 930, 1676, 950},  // レイピア
    {1096, 952, 1384, 972},  // ロングソード
    {1388, 952, 1676, 972},  // キルソード
    {1096, 974, 1384, 994},  // 木の杖
    {1388, 974, 1676, 994},  // 銀の杖
    {1096, 996, 1384, 1016},  // 鋭い爪
    {1388, 996, 1676, 1016},  // 鋭い牙
    {1096, 1018, 1384, 1038},  // 火球
    {1388, 1018, 1676, 1038},  // 火球＋毒牙
    {1096, 1040, 1384, 1060},  // 火球＋麻痺牙
    {1388, 1040, 1676, 1060},  // プロテクター
    {1096, 1062, 1384, 1082},  // アイアンメイル
    {1388, 1062, 1676, 1082},  // なし
    {1096, 1084, 1384, 1104},  // ローブ
    {1388, 1084, 1676, 1104},  // 銀のローブ
    {1096, 1106, 1384, 1126},  // アムレット
    {1388, 1106, 1676, 1126},  // 魔法の小舟
    {1096, 1128, 1384, 1148},  // 鉄の鍵
    {1388, 1128, 1676, 1148},  // 銅の鍵
    {1096, 1150, 1384, 1170},  // 白金の鍵
    {1388, 1150, 1676, 1170},  // 白の鍵
    {1096, 1172, 1384, 1192},  // 青の鍵
    {1388, 1172, 1676, 1192},  // 赤の鍵
    {1096, 1194, 1384, 1214},  // 黒の鍵
};

constexpr TexelRect kSpellTexts[SPELL_COUNT] = {
    {1388, 1194, 1676, 1214},  // ほのお
    {1096, 1216, 1384, 1236},  // ほのおの輪
    {1388, 1216, 1676, 1236},  // ほのおの嵐
    {1096, 1238, 1384, 1258},  // いやし
    {1388, 1238, 1676, 1258},  // いやしの風
    {1096, 1260, 1384, 1280},  // 大いやし
    {1388, 1260, 1676, 1280},  // 大いやしの風
    {1096, 1282, 1384, 1302},  // どくけし
    {1388, 1282, 1676, 1302},  // どくけしの風
    {1040, 1326, 1328, 1346},  // まひけし
    {1040, 1348, 1328, 1368},  // まひけしの風
    {1040, 1370, 1328, 1390},  // まもり
    {1040, 1392, 1328, 1412},  // まほうのたて
    {1040, 1414, 1328, 1434},  // まもりの風
    {1040, 1436, 1328, 1456},  // たての風
    {1040, 1458, 1328, 1478},  // 守りの光
};

// The glyph codes of a name, 0-ended when shorter than ten; a character
// missing from the glyph list is a compile error.
template <size_t Units>
struct Name {
  uint32_t glyphs[NAME_GLYPH_COUNT] = {};
  char16_t text[Units] = {};
};

// Every name is in the Basic Multilingual Plane, so each character is one
// UTF-16 unit.
template <size_t Units>
consteval Name<Units> makeName(const char32_t* text) {
  Name<Units> name;
  size_t n = 0;
  for (; text[n] != 0; ++n) {
    if (n >= NAME_GLYPH_COUNT || n + 1 >= Units) throw "name longer than its record holds";
    if (text[n] > 0xFFFF) throw "name character outside the Basic Multilingual Plane";
    name.glyphs[n] = glyphs::codeOf(text[n]);
    name.text[n] = static_cast<char16_t>(text[n]);
  }
  return name;
}

// One row of the character and monster tables, in the tables' column order.
struct CharacterRow {
  const char32_t* name;
  int32_t level;
  uint32_t modelId, classId, equipMask;
  int32_t hp, mp;
  float attack, defence, spellAttack, spellDefence, move, growth, meleeHit, spellHit;
  uint32_t weaponId, armourId;
  uint32_t gold = 0;
  int32_t experience = 0;
  uint32_t behaviourKind = 0;
};

consteval CharacterRecord makeRecord(uint32_t index, uint32_t id, uint32_t side,
                                     const CharacterRow& row) {
  CharacterRecord r{};
  r.id = id;
  r.level = row.level;
  r.modelId = row.modelId;
  r.side = side;
  r.classId = row.classId;
  r.equipMask = row.equipMask;
  r.hp = r.hpMax = row.hp;
  r.mp = r.mpMax = row.mp;
  r.attack = row.attack;
  r.defence = row.defence;
  r.spellAttack = row.spellAttack;
  r.spellDefence = row.spellDefence;
  r.moveValue = row.move;
  r.growthValue = row.growth;
  r.meleeHitValue = row.meleeHit;
  r.spellHitValue = row.spellHit;
  r.weaponId = row.weaponId;
  r.armourId = row.armourId;
  r.portraitRect = kPortraits[index];
  r.nameLabelRect = kNameLabels[index];
  const Name<CHARACTER_NAME_UNITS> name = makeName<CHARACTER_NAME_UNITS>(row.name);
  for (size_t i = 0; i < NAME_GLYPH_COUNT; ++i) r.nameGlyphs[i] = name.glyphs[i];
  for (size_t i = 0; i < CHARACTER_NAME_UNITS; ++i) r.nameText[i] = name.text[i];
  r.gold = row.gold;
  r.experience = row.experience;
  r.behaviourKind = row.behaviourKind;
  return r;
}

consteval CharacterRecord character(uint32_t id, const CharacterRow& row) {
  return makeRecord(id, id, SIDE_PARTY, row);
}

consteval CharacterRecord monster(uint32_t id, const CharacterRow& row) {
  return makeRecord(CHARACTER_COUNT + id, id, SIDE_MONSTERS, row);
}

consteval ItemRecord item(uint32_t id, const char32_t* name, int32_t category, int32_t power,
                          uint32_t attackBits, int32_t price, uint32_t equipMask,
                          uint32_t useFlags) {
  ItemRecord r{};
  r.id = id;
  r.category = category;
  r.power = power;
  r.attackBits = attackBits;
  r.price = price;
  r.equipMask = equipMask;
  r.useFlags = useFlags;
  r.nameRect = kItemNames[id];
  r.descriptionRect = kItemTexts[id];
  const Name<ITEM_NAME_UNITS> n = makeName<ITEM_NAME_UNITS>(name);
  for (size_t i = 0; i < NAME_GLYPH_COUNT; ++i) r.nameGlyphs[i] = n.glyphs[i];
  for (size_t i = 0; i < ITEM_NAME_UNITS; ++i) r.nameText[i] = n.text[i];
  return r;
}

consteval SpellRecord spell(int32_t id, int32_t category, int32_t levelNeeded, int32_t power,
                            int32_t mpCost, int32_t targetCount, int32_t hitPercent,
                            uint32_t useFlags) {
  const auto index = static_cast<size_t>(id);
  return SpellRecord{id, category, levelNeeded, power, mpCost, targetCount, hitPercent,
                     useFlags, kSpellNames[index], kSpellTexts[index], id};
}

}  // namespace

// Columns: name, level, model, class, equip mask, HP, MP, attack, defence,
// spell attack, spell defence, move, growth, melee hit, spell hit, weapon,
// armour (monsters also: gold, experience, behaviour).
constinit const CharacterRecord g_builtinRecords[CHARACTER_COUNT + MONSTER_COUNT] = {
    character(0, {U"オーリン", 20, 0, 2, 2, 100, 400, 70, 60, 80, 60, 8, 2, 2, 10, 13, 23}),
    character(1, {U"かぼ子", 20, 1, 1, 1, 200, 0, 100, 80, 30, 40, 8, 2, 2, 8, 10, 20}),
    character(2, {U"ルフィーア", 20, 2, 2, 2, 100, 400, 70, 60, 80, 60, 8, 2, 2, 10, 13, 23}),
    character(3, {U"ガウル", 20, 3, 1, 1, 200, 0, 100, 80, 30, 40, 8, 2, 2, 8, 10, 20}),
    character(4, {U"ペリナール", 20, 4, 3, 3, 150, 250, 70, 60, 80, 60, 8, 2, 2, 10, 10, 20}),
    character(5, {U"ヨルン", 20, 5, 1, 1, 200, 0, 100, 80, 30, 40, 8, 2, 2, 8, 10, 20}),
    character(6, {U"ミネルバ", 20, 6, 2, 2, 100, 400, 40, 30, 100, 80, 8, 1, 2, 10, 13, 23}),
    character(7, {U"ジータ", 20, 7, 1, 1, 200, 0, 100, 80, 30, 40, 8, 2, 2, 8, 10, 20}),
    character(8, {U"グレーティア", 20, 8, 4, 3, 200, 400, 100, 80, 120, 90, 8, 2, 2, 10, 13, 23}),
    character(9, {U"エーデルガルト", 20, 9, 4, 3, 200, 400, 100, 70, 100, 80, 8, 2, 2, 10, 13, 23}),
    character(10, {U"エカテリーナ", 20, 10, 4, 3, 200, 400, 100, 70, 100, 80, 8, 2, 2, 10, 13, 23}),
    character(11, {U"ヘカテー", 20, 11, 4, 3, 200, 400, 100, 60, 100, 80, 8, 2, 2, 10, 13, 23}),
    monster(0, {U"精霊", 10, 12, 5, 4, 40, 0, 30, 15, 30, 40, 8, 2, 2, 8, 15, 22, 20, 20, 0}),
    monster(1, {U"獣人", 10, 13, 5, 4, 40, 0, 30, 15, 30, 40, 8, 2, 2, 8, 15, 22, 20, 20, 0}),
    monster(2, {U"一角獣", 10, 14, 5, 4, 40, 0, 30, 15, 30, 40, 8, 2, 2, 8, 16, 22, 20, 20, 0}),
    monster(3, {U"ワーウルフ", 10, 15, 5, 4, 50, 0, 40, 30, 30, 40, 8, 2, 2, 8, 15, 22, 30, 40, 0}),
    monster(4, {U"パンプキン", 15, 16, 6, 8, 100, 100, 50, 40, 40, 40, 8, 2, 2, 8, 13, 22, 40, 50, 1}),
    monster(5, {U"ヴァンプ", 25, 17, 7, 12, 150, 200, 60, 50, 30, 40, 8, 2, 2, 8, 10, 20, 50, 60, 1}),
    monster(6, {U"エビルアイ", 20, 18, 6, 8, 100, 200, 50, 40, 30, 40, 8, 2, 2, 8, 13, 22, 40, 50, 1}),
    monster(7, {U"リリス", 25, 19, 6, 8, 150, 300, 60, 50, 30, 40, 8, 2, 2, 8, 13, 23, 50, 60, 1}),
    monster(8, {U"ドラゴン", 30, 20, 8, 4, 200, 0, 100, 80, 30, 40, 8, 2, 2, 8, 18, 22, 100, 60, 0}),
    monster(9, {U"デーモン", 30, 21, 7, 12, 150, 300, 100, 80, 30, 40, 8, 2, 2, 8, 10, 20, 100, 60, 1}),
    monster(10, {U"大蜘蛛", 35, 22, 8, 4, 300, 0, 100, 80, 30, 40, 8, 2, 2, 8, 19, 22, 100, 80, 0}),
    monster(11, {U"オーク", 40, 23, 8, 4, 300, 0, 100, 80, 30, 40, 8, 2, 2, 8, 17, 22, 100, 80, 0}),
    monster(12, {U"イプシロン", 40, 24, 4, 12, 3000, 9000, 150, 100, 100, 80, 8, 2, 2, 10, 11, 23, 0, 0, 5}),
    monster(13, {U"アルファ", 50, 25, 4, 12, 3000, 9000, 150, 100, 100, 80, 8, 2, 2, 10, 11, 23, 0, 0, 5}),
    monster(14, {U"ベータ", 50, 25, 4, 12, 3000, 9000, 150, 100, 100, 80, 8, 2, 2, 10, 11, 23, 0, 0, 5}),
};

// Columns: id, name, category, power, attack bits, price, equip mask, use flags.
constinit const ItemRecord g_itemTable[ITEM_COUNT] = {
    item(0, U"薬草", 1, 100, 0, 10, 0, 3),
    item(1, U"大薬草", 1, 999, 0, 50, 0, 3),
    item(2, U"魔法草", 1, 100, 0, 30, 0, 3),
    item(3, U"魔法エキス", 1, 999, 0, 100, 0, 3),
    item(4, U"毒消し", 1, 0, 0, 20, 0, 3),
    item(5, U"麻痺消し", 1, 0, 0, 30, 0, 3),
    item(6, U"未定", 1, 100, 0, 20, 0, 3),
    item(7, U"未定", 1, 100, 0, 20, 0, 3),
    item(8, U"未定", 1, 100, 0, 20, 0, 3),
    item(9, U"未定", 1, 100, 0, 20, 0, 3),
    item(10, U"レイピア", 3, 4, 0, 100, 1, 2),
    item(11, U"ロングソード", 3, 10, 0, 300, 1, 2),
    item(12, U"キルソード", 3, 20, 0, 1000, 1, 2),
    item(13, U"木の杖", 3, 4, 0, 100, 2, 2),
    item(14, U"銀の杖", 3, 12, 0, 600, 2, 2),
    item(15, U"鋭い爪", 3, 4, 48, 100, 4, 2),
    item(16, U"鋭い牙", 3, 4, 1, 100, 4, 2),
    item(17, U"火球", 3, 4, 4, 100, 4, 2),
    item(18, U"火球＋毒牙", 3, 4, 5, 100, 4, 2),
    item(19, U"火球＋麻痺牙", 3, 4, 6, 100, 4, 2),
    item(20, U"プロテクター", 4, 4, 0, 100, 1, 2),
    item(21, U"アイアンメイル", 4, 10, 0, 500, 1, 2),
    item(22, U"なし", 4, 0, 0, 0, 12, 2),
    item(23, U"ローブ", 4, 6, 0, 400, 2, 2),
    item(24, U"銀のローブ", 4, 12, 0, 800, 2, 2),
    item(25, U"アムレット", 5, 100, 0, 1000, 0, 2),
    item(26, U"魔法の小舟", 5, 0, 0, 0, 0, 12),
    item(27, U"鉄の鍵", 5, 0, 0, 0, 0, 12),
    item(28, U"銅の鍵", 5, 0, 0, 0, 0, 12),
    item(29, U"白金の鍵", 5, 0, 0, 0, 0, 12),
    item(30, U"白の鍵", 5, 0, 0, 0, 0, 12),
    item(31, U"青の鍵", 5, 0, 0, 0, 0, 12),
    item(32, U"赤の鍵", 5, 0, 0, 0, 0, 12),
    item(33, U"黒の鍵", 5, 0, 0, 0, 0, 12),
};

// Columns: id, category, level needed, power, MP cost, targets, hit %, use
// flags; the effect id equals the id.
constinit const SpellRecord g_spellTable[SPELL_COUNT] = {
    spell(0, 0, 10, 10, 10, 1, 80, 1),    spell(1, 0, 15, 10, 20, 3, 80, 1),
    spell(2, 0, 20, 15, 30, 6, 80, 1),    spell(3, 1, 10, 100, 10, 1, 100, 3),
    spell(4, 1, 20, 100, 30, 6, 100, 3),  spell(5, 1, 15, 900, 20, 1, 100, 3),
    spell(6, 1, 30, 900, 60, 6, 100, 3),  spell(7, 1, 5, 1, 10, 1, 100, 3),
    spell(8, 1, 5, 1, 30, 6, 100, 3),     spell(9, 1, 10, 2, 20, 1, 100, 3),
    spell(10, 1, 10, 2, 60, 6, 100, 3),   spell(11, 2, 10, 0, 20, 1, 100, 1),
    spell(12, 2, 10, 0, 30, 1, 100, 1),   spell(13, 2, 30, 0, 50, 6, 100, 1),
    spell(14, 2, 33, 0, 60, 6, 100, 1),   spell(15, 2, 36, 0, 80, 6, 100, 1),
};
