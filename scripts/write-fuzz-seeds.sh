#!/bin/sh
# Writes the seed corpora of the fuzz targets that take the game's traffic (captured
# from a short match by the message sweep test of the sanitizer tree) and of the text
# decoders (a handful of hand-made inputs). NETJAIL is the loopback-only jail.
set -e
cd "$(dirname "$0")/.."
NETJAIL=${NETJAIL:-../shared/netjail}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
VELQUOR_WRITE_SEEDS="$scratch" sh scripts/jailed-display.sh "$NETJAIL" build/debug/tests/test_scenes \
  --gtest_filter='MessageSweep.*' >/dev/null
for target in game_message_fuzzer game_block_fuzzer; do
  rm -rf "fuzz/corpus/$target"
  mkdir -p "fuzz/corpus/$target"
  cp "$scratch/$target"/* "fuzz/corpus/$target/"
done

seed() {  # seed TARGET NAME TEXT (printf format: \0 separates arguments or fields)
  mkdir -p "fuzz/corpus/$1"
  printf -- "$3" >"fuzz/corpus/$1/$2"
}
seed app_options_fuzzer host '--headless\0--host\0004\0--seconds\00010\0--port\0007777'
seed app_options_fuzzer join '--headless\0--join\0velquor://127.0.0.1:7778/\0--bot\0--fire'
seed app_options_fuzzer drive '--drive\0000.5,-1\0--aim\0nearest\0--frame-time\0000.02\0--frames\000600'
seed app_options_fuzzer files '--data-dir\0/tmp/a\0--cloud-dir\0/tmp/b\0--assets\0assets\0--language\0es\0--seed\0009'
seed app_options_fuzzer ipv6 '--join\0[::1]:7777'
seed translation_table_fuzzer table 'menu_wait\0ID;English;Spanish\nmenu_wait;Waiting for players;Esperando jugadores\nshort;Only English\n'
seed translation_table_fuzzer crlf 'popup_gv\0ID;English;Spanish\r\npopup_gv;Your game version: ;Tu versi\303\263n del juego: \r\n\r\n'
seed packet_stream_fuzzer messages '\005\002\000\000\003\001\011\005\000\003\000\000\000\004\020\006\012\000\001\000\000\000\000\000\000\000'
seed packet_stream_fuzzer empty '\000\000\001\377'
seed translation_table_fuzzer reordered 'x\0ID;Spanish;English\nx;uno;one\n;;\n'
echo "seeds: $(ls fuzz/corpus/game_message_fuzzer | wc -l) messages, $(ls fuzz/corpus/game_block_fuzzer | wc -l) blocks"
