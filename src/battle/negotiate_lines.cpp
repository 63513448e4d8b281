// What each monster says while it is talked to: three refusals and the
// line of one that agrees to leave, the line of one that gives in when
// pressed, and its price talk: the text after the price and the line of one
// that takes the money and leaves.
#include "battle/negotiate.h"
#include "render/glyph_codes.h"

namespace {

// A text into its part of a table row; a text longer than the part does not
// compile.
template <size_t N>
consteval void put(uint32_t* out, size_t room, const char32_t (&text)[N]) {
  // N counts the terminating zero as well, so N - 1 codes are written: いやよ has N = 4 and needs
  // room for 3. A call that reaches the throw is no constant expression, and that is what stops
  // the build.
  if (N - 1 > room) throw "a talk line is longer than its part";
  // Codes after the text keep the zeros of the caller's out{}. A text that fills its part exactly
  // has no zero behind it, so a reader has to stop at the part's length too.
  for (size_t i = 0; i + 1 < N; ++i) out[i] = glyphs::codeOf(text[i]);
}

template <size_t A, size_t B, size_t C, size_t D>
consteval std::array<uint32_t, PERSUADE_LINE_CODES> persuade(const char32_t (&no1)[A],
                                                             const char32_t (&no2)[B],
                                                             const char32_t (&no3)[C],
                                                             const char32_t (&yes)[D]) {
  std::array<uint32_t, PERSUADE_LINE_CODES> out{};
  // The four parts start at fixed places however short the texts are, so line n of a row is found
  // at n * TALK_LINE_CODES, the agreeing one at n = 3.
  put(out.data(), TALK_LINE_CODES, no1);
  put(out.data() + TALK_LINE_CODES, TALK_LINE_CODES, no2);
  put(out.data() + 2 * TALK_LINE_CODES, TALK_LINE_CODES, no3);
  put(out.data() + 3 * TALK_LINE_CODES, TALK_LINE_CODES, yes);
  return out;
}

template <size_t A>
consteval std::array<uint32_t, PRESS_LINE_CODES> press(const char32_t (&line)[A]) {
  std::array<uint32_t, PRESS_LINE_CODES> out{};
  put(out.data(), PRESS_LINE_CODES, line);
  return out;
}

template <size_t A, size_t B>
consteval std::array<uint32_t, RECRUIT_LINE_CODES> recruit(const char32_t (&offer)[A],
                                                           const char32_t (&leave)[B]) {
  std::array<uint32_t, RECRUIT_LINE_CODES> out{};
  put(out.data(), OFFER_TEXT_CODES, offer);
  // The leaving line gets whatever the offer's part leaves of the row. Changing OFFER_TEXT_CODES
  // moves this boundary, and code that reads the row must split it at the same place.
  put(out.data() + OFFER_TEXT_CODES, RECRUIT_LINE_CODES - OFFER_TEXT_CODES, leave);
  return out;
}

}  // namespace

// Rows are found by position, so a monster has the same row number in all three tables and a new
// one goes into each at the same place. A surplus row does not compile, but a forgotten one does
// and leaves a last row of zeros.
constinit const std::array<uint32_t, PERSUADE_LINE_CODES> g_persuadeLines[MONSTER_COUNT] = {
    persuade(U"いやよ", U"ふふふ…", U"どうしようかな", U"わかったわ"),
    persuade(U"ガルル…", U"ことわる", U"なめるな！", U"しかたない"),
    persuade(U"ヒヒーン！", U"いやだね", U"ブルル…", U"さらばだ"),
    persuade(U"ウォーン！", U"グルル…", U"だまれ！", U"しかたねえ"),
    persuade(U"ケケケ！", U"いやだよー", U"カボ？", U"かえるよー"),
    persuade(U"ふん", U"ことわる", U"血をよこせ", U"よかろう"),
    persuade(U"ギョロ…", U"じーっ", U"ギロリ", U"ギョギョ"),
    persuade(U"うふふ", U"いやよ", U"あら　こわい", U"またね"),
    persuade(U"グオオ！", U"ちいさき者よ", U"きえろ", U"よかろう"),
    persuade(U"ククク…", U"ばかめ", U"ことわる", U"いいだろう"),
    persuade(U"シャー！", U"キシキシ", U"シャシャ", U"シャ…"),
    persuade(U"ブヒッ！", U"ことわる！", U"ブヒヒ", U"しかたねえ"),
    persuade(U"……", U"きえよ", U"むだだ", U"……"),
    persuade(U"……", U"きえよ", U"むだだ", U"……"),
    persuade(U"……", U"きえよ", U"むだだ", U"……"),
};

constinit const std::array<uint32_t, PRESS_LINE_CODES> g_pressLines[MONSTER_COUNT] = {
    press(U"こわいから　にげるわ"),       press(U"お、おぼえてろよ！"),
    press(U"ひ、ひきあげだ！"),           press(U"おぼえてやがれ！"),
    press(U"こわいよー！"),               press(U"ちっ　ひきあげだ"),
    press(U"ギョー！"),                   press(U"もう　いじわる！"),
    press(U"ぐぬぬ…　ひこう"),            press(U"ちっ　おぼえておけ"),
    press(U"シャーッ！"),                 press(U"ひえー　にげろ！"),
    press(U"……"),                         press(U"……"),
    press(U"……"),
};

// The offers begin with the word for gold because the price is put before them. The longest,
// ゴールドちょうだい, takes nine codes, so OFFER_TEXT_CODES cannot go below 9.
constinit const std::array<uint32_t, RECRUIT_LINE_CODES> g_recruitLines[MONSTER_COUNT] = {
    recruit(U"ゴールドでどう？", U"ありがとう！　さようなら"),
    recruit(U"ゴールドよこせ", U"へへっ　もらっていくぜ"),
    recruit(U"ゴールドなら", U"金だけ　もらうよ"),
    recruit(U"ゴールドくれ", U"もらったぜ　あばよ！"),
    recruit(U"ゴールドちょうだい", U"わーい　ありがと！"),
    recruit(U"ゴールドでよい", U"金はもらった　さらば"),
    recruit(U"ゴールド？", U"ギョロロ…　さらば"),
    recruit(U"ゴールドでどう？", U"ありがと　じゃあね"),
    recruit(U"ゴールドをよこせ", U"たからは　いただく"),
    recruit(U"ゴールドだ", U"ククク…　まぬけめ"),
    recruit(U"ゴールド…", U"キシシ…　さらば"),
    recruit(U"ゴールドくれ", U"ブヒヒ　もうけた！"),
    recruit(U"ゴールド？", U"……"),
    recruit(U"ゴールド？", U"……"),
    recruit(U"ゴールド？", U"……"),
};
