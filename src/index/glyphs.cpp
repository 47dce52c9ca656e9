// Code page 437 glyphs in UTF-8, for printing index bytes that are not
// plain ASCII text. The platform layer has its own table for the screen; the
// index layer may not depend on it, so the few glyphs it prints live here.
#include "index/glyphs.h"

namespace xov::index {

namespace {
// Bytes 0-31. Byte 0 has no glyph in the code page; the symbol for null
// keeps it visible.
constexpr std::string_view kLow[32] = {
    "\xe2\x90\x80",  // 0 U+2400
    "\xe2\x98\xba",  // 1 U+263A
    "\xe2\x98\xbb",  // 2 U+263B
    "\xe2\x99\xa5",  // 3 U+2665
    "\xe2\x99\xa6",  // 4 U+2666
    "\xe2\x99\xa3",  // 5 U+2663
    "\xe2\x99\xa0",  // 6 U+2660
    "\xe2\x80\xa2",  // 7 U+2022
    "\xe2\x97\x98",  // 8 U+25D8
    "\xe2\x97\x8b",  // 9 U+25CB
    "\xe2\x97\x99",  // 10 U+25D9
    "\xe2\x99\x82",  // 11 U+2642
    "\xe2\x99\x80",  // 12 U+2640
    "\xe2\x99\xaa",  // 13 U+266A
    "\xe2\x99\xab",  // 14 U+266B
    "\xe2\x98\xbc",  // 15 U+263C
    "\xe2\x96\xba",  // 16 U+25BA
    "\xe2\x97\x84",  // 17 U+25C4
    "\xe2\x86\x95",  // 18 U+2195
    "\xe2\x80\xbc",  // 19 U+203C
    "\xc2\xb6",      // 20 U+00B6
    "\xc2\xa7",      // 21 U+00A7
    "\xe2\x96\xac",  // 22 U+25AC
    "\xe2\x86\xa8",  // 23 U+21A8
    "\xe2\x86\x91",  // 24 U+2191
    "\xe2\x86\x93",  // 25 U+2193
    "\xe2\x86\x92",  // 26 U+2192
    "\xe2\x86\x90",  // 27 U+2190
    "\xe2\x88\x9f",  // 28 U+221F
    "\xe2\x86\x94",  // 29 U+2194
    "\xe2\x96\xb2",  // 30 U+25B2
    "\xe2\x96\xbc",  // 31 U+25BC
};
// Bytes 128-255.
constexpr std::string_view kHigh[128] = {
    "\xc3\x87",      // 128 U+00C7
    "\xc3\xbc",      // 129 U+00FC
    "\xc3\xa9",      // 130 U+00E9
    "\xc3\xa2",      // 131 U+00E2
    "\xc3\xa4",      // 132 U+00E4
    "\xc3\xa0",      // 133 U+00E0
    "\xc3\xa5",      // 134 U+00E5
    "\xc3\xa7",      // 135 U+00E7
    "\xc3\xaa",      // 136 U+00EA
    "\xc3\xab",      // 137 U+00EB
    "\xc3\xa8",      // 138 U+00E8
    "\xc3\xaf",      // 139 U+00EF
    "\xc3\xae",      // 140 U+00EE
    "\xc3\xac",      // 141 U+00EC
    "\xc3\x84",      // 142 U+00C4
    "\xc3\x85",      // 143 U+00C5
    "\xc3\x89",      // 144 U+00C9
    "\xc3\xa6",      // 145 U+00E6
    "\xc3\x86",      // 146 U+00C6
    "\xc3\xb4",      // 147 U+00F4
    "\xc3\xb6",      // 148 U+00F6
    "\xc3\xb2",      // 149 U+00F2
    "\xc3\xbb",      // 150 U+00FB
    "\xc3\xb9",      // 151 U+00F9
    "\xc3\xbf",      // 152 U+00FF
    "\xc3\x96",      // 153 U+00D6
    "\xc3\x9c",      // 154 U+00DC
    "\xc2\xa2",      // 155 U+00A2
    "\xc2\xa3",      // 156 U+00A3
    "\xc2\xa5",      // 157 U+00A5
    "\xe2\x82\xa7",  // 158 U+20A7
    "\xc6\x92",      // 159 U+0192
    "\xc3\xa1",      // 160 U+00E1
    "\xc3\xad",      // 161 U+00ED
    "\xc3\xb3",      // 162 U+00F3
    "\xc3\xba",      // 163 U+00FA
    "\xc3\xb1",      // 164 U+00F1
    "\xc3\x91",      // 165 U+00D1
    "\xc2\xaa",      // 166 U+00AA
    "\xc2\xba",      // 167 U+00BA
    "\xc2\xbf",      // 168 U+00BF
    "\xe2\x8c\x90",  // 169 U+2310
    "\xc2\xac",      // 170 U+00AC
    "\xc2\xbd",      // 171 U+00BD
    "\xc2\xbc",      // 172 U+00BC
    "\xc2\xa1",      // 173 U+00A1
    "\xc2\xab",      // 174 U+00AB
    "\xc2\xbb",      // 175 U+00BB
    "\xe2\x96\x91",  // 176 U+2591
    "\xe2\x96\x92",  // 177 U+2592
    "\xe2\x96\x93",  // 178 U+2593
    "\xe2\x94\x82",  // 179 U+2502
    "\xe2\x94\xa4",  // 180 U+2524
    "\xe2\x95\xa1",  // 181 U+2561
    "\xe2\x95\xa2",  // 182 U+2562
    "\xe2\x95\x96",  // 183 U+2556
    "\xe2\x95\x95",  // 184 U+2555
    "\xe2\x95\xa3",  // 185 U+2563
    "\xe2\x95\x91",  // 186 U+2551
    "\xe2\x95\x97",  // 187 U+2557
    "\xe2\x95\x9d",  // 188 U+255D
    "\xe2\x95\x9c",  // 189 U+255C
    "\xe2\x95\x9b",  // 190 U+255B
    "\xe2\x94\x90",  // 191 U+2510
    "\xe2\x94\x94",  // 192 U+2514
    "\xe2\x94\xb4",  // 193 U+2534
    "\xe2\x94\xac",  // 194 U+252C
    "\xe2\x94\x9c",  // 195 U+251C
    "\xe2\x94\x80",  // 196 U+2500
    "\xe2\x94\xbc",  // 197 U+253C
    "\xe2\x95\x9e",  // 198 U+255E
    "\xe2\x95\x9f",  // 199 U+255F
    "\xe2\x95\x9a",  // 200 U+255A
    "\xe2\x95\x94",  // 201 U+2554
    "\xe2\x95\xa9",  // 202 U+2569
    "\xe2\x95\xa6",  // 203 U+2566
    "\xe2\x95\xa0",  // 204 U+2560
    "\xe2\x95\x90",  // 205 U+2550
    "\xe2\x95\xac",  // 206 U+256C
    "\xe2\x95\xa7",  // 207 U+2567
    "\xe2\x95\xa8",  // 208 U+2568
    "\xe2\x95\xa4",  // 209 U+2564
    "\xe2\x95\xa5",  // 210 U+2565
    "\xe2\x95\x99",  // 211 U+2559
    "\xe2\x95\x98",  // 212 U+2558
    "\xe2\x95\x92",  // 213 U+2552
    "\xe2\x95\x93",  // 214 U+2553
    "\xe2\x95\xab",  // 215 U+256B
    "\xe2\x95\xaa",  // 216 U+256A
    "\xe2\x94\x98",  // 217 U+2518
    "\xe2\x94\x8c",  // 218 U+250C
    "\xe2\x96\x88",  // 219 U+2588
    "\xe2\x96\x84",  // 220 U+2584
    "\xe2\x96\x8c",  // 221 U+258C
    "\xe2\x96\x90",  // 222 U+2590
    "\xe2\x96\x80",  // 223 U+2580
    "\xce\xb1",      // 224 U+03B1
    "\xc3\x9f",      // 225 U+00DF
    "\xce\x93",      // 226 U+0393
    "\xcf\x80",      // 227 U+03C0
    "\xce\xa3",      // 228 U+03A3
    "\xcf\x83",      // 229 U+03C3
    "\xc2\xb5",      // 230 U+00B5
    "\xcf\x84",      // 231 U+03C4
    "\xce\xa6",      // 232 U+03A6
    "\xce\x98",      // 233 U+0398
    "\xce\xa9",      // 234 U+03A9
    "\xce\xb4",      // 235 U+03B4
    "\xe2\x88\x9e",  // 236 U+221E
    "\xcf\x86",      // 237 U+03C6
    "\xce\xb5",      // 238 U+03B5
    "\xe2\x88\xa9",  // 239 U+2229
    "\xe2\x89\xa1",  // 240 U+2261
    "\xc2\xb1",      // 241 U+00B1
    "\xe2\x89\xa5",  // 242 U+2265
    "\xe2\x89\xa4",  // 243 U+2264
    "\xe2\x8c\xa0",  // 244 U+2320
    "\xe2\x8c\xa1",  // 245 U+2321
    "\xc3\xb7",      // 246 U+00F7
    "\xe2\x89\x88",  // 247 U+2248
    "\xc2\xb0",      // 248 U+00B0
    "\xe2\x88\x99",  // 249 U+2219
    "\xc2\xb7",      // 250 U+00B7
    "\xe2\x88\x9a",  // 251 U+221A
    "\xe2\x81\xbf",  // 252 U+207F
    "\xc2\xb2",      // 253 U+00B2
    "\xe2\x96\xa0",  // 254 U+25A0
    "\xc2\xa0",      // 255 U+00A0
};
}  // namespace

void AppendVisible(std::string& out, std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32) {
      out.append(kLow[b]);
    } else if (b == 127) {
      out.append("\xe2\x8c\x82");  // U+2302, the house
    } else if (b >= 128) {
      out.append(kHigh[b - 128]);
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace xov::index
