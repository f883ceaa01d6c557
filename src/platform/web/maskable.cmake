# Writes OUT, the maskable icon's picture: the game's icon (IN) shrunk into the circle a phone
# keeps of it, on its own orange filling the whole square.
file(READ ${IN} svg)
string(REGEX REPLACE "^.*<svg[^>]*>" "" inner "${svg}")
string(REGEX REPLACE "</svg>[ \t\r\n]*$" "" inner "${inner}")
file(WRITE ${OUT} "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
  "<rect width=\"256\" height=\"256\" fill=\"#EE8F2C\"/>\n"
  "<g transform=\"translate(128 128) scale(0.64) translate(-128 -128)\">${inner}</g>\n</svg>\n")
