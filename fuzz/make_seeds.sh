#!/usr/bin/env bash
# Writes the seed corpora under fuzz/seeds/<target>/ from our own tools and test fixtures:
# archives, ZF files and value trees made by the data tool, sprite files by the tests' builder,
# sounds from tests/fixtures, and small hand-written files of the other formats.
# Usage: fuzz/make_seeds.sh BUILD_FOLDER (a build with bin/marrowen-data)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/make_seeds.sh BUILD_FOLDER}
tool="$build/bin/marrowen-data"
seeds=fuzz/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$seeds"
mkdir -p "$seeds"

# Archives and ZF files by the data tool.
mkdir -p "$work/src/data/sub" "$work/src/empty" "$seeds/fuzz_pak_index" "$seeds/fuzz_pak_file" "$seeds/fuzz_zf"
printf 'text file\n' >"$work/src/readme.txt"
printf 'abcabcabcabcabcabc' >"$work/src/data/sub/rep.bin"
printf '\x93\xfa\x96\x7b' >"$work/src/data/$(printf '\xe6\x97\xa5\xe6\x9c\xac').txt"
"$tool" pak create "$work/utf8.pak" "$work/src"
"$tool" pak create "$work/cp932.pak" "$work/src" --cp932
for name in utf8 cp932; do
  cp "$work/$name.pak" "$seeds/fuzz_pak_file/$name.pak"
  # The index target reads an image behind one even byte.
  { printf '\x00'; cat "$work/$name.pak"; } >"$seeds/fuzz_pak_index/$name.pak"
done
"$tool" zf pack "$work/src/readme.txt" "$seeds/fuzz_zf/text.zf"
"$tool" zf pack "$work/src/data/sub/rep.bin" "$seeds/fuzz_zf/repeat.zf"
: >"$work/empty"
"$tool" zf pack "$work/empty" "$seeds/fuzz_zf/empty.zf"

# The sample's range and parameter tables.
mkdir -p "$seeds/fuzz_battle_tables"
"$tool" tree encode sample/tables/btRange.json "$seeds/fuzz_battle_tables/range.dat"
"$tool" tree encode sample/tables/btParam.json "$seeds/fuzz_battle_tables/param.dat"
# The sample's actor information table.
mkdir -p "$seeds/fuzz_fld"
"$tool" fld pack btActor sample/tables/btActor.txt "$seeds/fuzz_fld/btActor.dat"
# The sample's singly and effect tables.
"$tool" fld pack btSingly sample/tables/btSingly.txt "$seeds/fuzz_fld/btSingly.dat"
"$tool" fld pack btEffect sample/tables/btEffect.txt "$seeds/fuzz_fld/btEffect.dat"
# The sample's puppet table.
mkdir -p "$seeds/fuzz_puppet_table"
"$tool" tree encode sample/tables/btPuppet.json "$seeds/fuzz_puppet_table/sample.dat"
# The sample's motion table, and one definition of every event kind with timing and end events.
mkdir -p "$seeds/fuzz_motion_table"
"$tool" tree encode sample/tables/btMotion.json "$seeds/fuzz_motion_table/sample.dat"
cat >"$work/motions.json" <<'JSON'
{"587202563": {"0": [1, "throw", [513, 0.25], [1, 0.5, 0.2, 0.1, 0.3, 0.25, 2, 0.45], [67174402, 3, 10],
  [3, "se027", 0.8, true], [2097156, 52], [17039365, 7, 570425585, false], [1025], [9, 0.5, 0.5], [12, 1],
  [14, 1, 0.1, 0.5, true], [15, 3, 5], [16, 0.2, true, false], [17, 9], [6291474, 0.5, 1.0, 0.2, 0.3],
  [19], [20, 1, 0.1, 0.2, 0.3, 0.5, 0.5], [4194325, 1.5, 1.0, 0.25, 0.5], [22], [23, 2], [24, 0.5, 1.0],
  [25], [26, 3, 0.5], [27, 0.1], [28, 1.0], [29, 1.0, 0.1, 0.5, 1.0], [30, 1.0, 1.0, 0.5, 0.0, 0.0], [31],
  [1572867, "se001"], [131203]],
  "12": [[3, "se002"]]}}
JSON
"$tool" tree encode "$work/motions.json" "$seeds/fuzz_motion_table/every_kind.dat"

# Value trees by the data tool; the battle configuration is one array of values.
mkdir -p "$seeds/fuzz_value_tree" "$seeds/fuzz_bt_config" "$seeds/fuzz_json_reader"
cat >"$work/object.json" <<'JSON'
{"name": "hero", "level": 12, "ratio": 0.5, "big": 18446744073709551615, "neg": -3,
 "flags": [true, false, null], "nested": {"list": [1, 2.5, "three"], "empty": {}}}
JSON
cat >"$work/config.json" <<'JSON'
[1, -2, 4294967295, 0.25, 1e300, "text", true, false, null, [1, 2], {"a": 1}]
JSON
"$tool" tree encode "$work/object.json" "$seeds/fuzz_value_tree/object.bin"
"$tool" tree encode "$work/config.json" "$seeds/fuzz_value_tree/array.bin"
# The game-data block is a value tree too.
mkdir -p "$seeds/fuzz_game_data_block"
cp "$seeds/fuzz_value_tree/object.bin" "$seeds/fuzz_value_tree/array.bin" "$seeds/fuzz_game_data_block/"
# Script variables: "SCR ", version, total size, then name, 0 and an 8-byte cell per variable.
mkdir -p "$seeds/fuzz_script_vars"
printf 'SCR \x01\x00\x00\x00\x0c\x00\x00\x00' >"$seeds/fuzz_script_vars/empty.bin"
printf 'SCR \x01\x00\x00\x00\x27\x00\x00\x00count\x00\x00\x00\x00\x00\x00\x00\x08\x40flag\x00\xff\xff\xff\xff\xff\xff\xff\xff' \
  >"$seeds/fuzz_script_vars/two_variables.bin"
"$tool" tree encode "$work/config.json" "$seeds/fuzz_bt_config/config.bin"
cp "$work/object.json" "$seeds/fuzz_json_reader/object.json"
cp "$work/config.json" "$seeds/fuzz_json_reader/array.json"
printf '"\\u65e5\\u672c \\ud83d\\ude00 \\n\\t\\\\"' >"$seeds/fuzz_json_reader/escapes.json"

# Sounds: the fixtures, an ID3v2 tag in front of the MPEG frames, and a small WAV.
mkdir -p "$seeds/fuzz_sound"
cp tests/fixtures/sound/tone.mp3 tests/fixtures/sound/tone.ogg "$seeds/fuzz_sound/"
python3 - "$seeds" <<'PY'
import struct, sys, os, zlib
seeds = sys.argv[1]
def put(target, name, data):
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
    with open(os.path.join(seeds, target, name), 'wb') as f:
        f.write(data)

# WAV: the canonical header and a few samples, mono and stereo.
for channels, bits in ((1, 8), (2, 16)):
    samples = bytes((i * 7) & 0xFF for i in range(64 * channels * bits // 8))
    block = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 1, channels, 22050, 22050 * block, block, bits)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(samples)) + samples
    put('fuzz_sound', 'pcm%d_%d.wav' % (channels, bits), b'RIFF' + struct.pack('<I', len(body)) + body)
mp3 = open('tests/fixtures/sound/tone.mp3', 'rb').read()
frame = b'TIT2' + struct.pack('>I', 5) + b'\0\0' + b'\0tone'
def syncsafe(n):
    return bytes(((n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F))
put('fuzz_sound', 'id3_front.mp3', b'ID3\x03\x00\x00' + syncsafe(len(frame)) + frame + mp3[:1200])

# A value tree whose lower-cased keys differ only in a trailing lone lead byte and behind zero
# bytes; the pooled writer once merged them into one table entry.
put('fuzz_value_tree', 'pool_lead_byte_key.bin', bytes.fromhex(
    '0917046e616d6517046865726f17056e616d65930917046e416d6517046568ae6f17320000008b4a0f0030600000'
    '60c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2ebd3df0572c2c2c2c2c2c2c2617400000000'))

# Cursor sets: 360-byte records (name 64, image 32, cell size, 16 hot spots, 16 animations).
def cursor(name, image, w, h):
    rec = name.ljust(64, b'\0') + image.ljust(32, b'\0') + struct.pack('<ii', w, h)
    rec += b''.join(struct.pack('<ii', i, i * 2) for i in range(16))
    rec += b''.join(struct.pack('<ii', 4, 100) for i in range(16))
    return rec
put('fuzz_cursor_set', 'two_sets.dat', cursor(b'\x95\x57\x8f\x80', b'cursor01', 32, 32) + cursor(b'system', b'*arrow', 0, 0))
put('fuzz_cursor_set', 'with_tail.dat', cursor(b'one', b'cursor02', 48, 48) + b'tail')

# Server answers.
put('fuzz_server_answers', 'update.txt',
    b'101 update\r\nname=marrowen\r\nmajor=1\nminor=2\nrevision=1\nfile=https://example.invalid/a/setup.exe\nexec=setup.exe\n')
put('fuzz_server_answers', 'current.txt', b'100 no update\n')
put('fuzz_server_answers', 'upload_ok.txt', b'0 uploaded')
put('fuzz_server_answers', 'upload_error.txt', b'403 \x8e\xb8\x94\x73')

# Record tables: the FLD1 header and records of 16 bytes.
body = b''.join(struct.pack('<iiii', i, i * 3, -i, 7) for i in range(4))
put('fuzz_fld', 'table.fld', b'FLD1' + struct.pack('<III', 16 + len(body), 16, 4) + body)

# Settings text, as the registry writes it.
put('fuzz_settings_file', 'settings.txt',
    b'[Ostrelan\\marrowen_1]\n"CursorImage"=dword:00000002\n"Name"="hero \\"one\\""\n'
    b'"Big"=qword:0000000100000000\n"Blob"=hex:01,02,ff\n\n[Ostrelan\\marrowen_1\\Window]\n"Left"=dword:ffffffff\n')

# Keyword text files: a model's material extension and a field's settings.
put('fuzz_text_extension', 'material.txt',
    b'// rock\r\n@texture rock.png\r\n@blend alpha @layer 3 @zwrite only @cull cw_ccw\r\n@trans 8 102 2 @water 0.1 0\r\n'
    b'@material "stone top"\r\n@multi m.png 2 2 @scroll 2 0.5 -0.25 4 @anime 4 2.0 @zbias 20 @trace 1 0 1\r\n')
put('fuzz_text_extension', 'field_env.txt',
    b'@title stage 1 2 3 4 5 6\n@bg_image bg.png 1 1\n@bg_form landscape 0.5\n@camera 0 0 0 45 30 100\n'
    b'@camera_axis 350 10\n@perspective 30 1 2000\n@light 255 255 255 45 60\n@fog 100 500 10 20 30\n'
    b'@shadowmap\n@glare 0.3 0 0.06 4 2\n')

# Images: a small PNG, a BMP and a TGA.
def png(w, h):
    rows = b''.join(b'\0' + b''.join(bytes((x * 40 & 255, y * 40 & 255, 128, 255)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
put('fuzz_image', 'rgba.png', png(4, 3))
pixels = b''.join(bytes((x * 60, y * 60, 200)) for y in range(2) for x in range(3)) 
row = lambda y: pixels[y * 9:(y + 1) * 9] + b'\0' * 3
bmp_pixels = row(1) + row(0)
put('fuzz_image', 'rgb.bmp', b'BM' + struct.pack('<IHHI', 54 + len(bmp_pixels), 0, 0, 54) +
    struct.pack('<IiiHHIIiiII', 40, 3, 2, 1, 24, 0, len(bmp_pixels), 2835, 2835, 0, 0) + bmp_pixels)
# DDS: 4x4 A8R8G8B8 with two mip levels.
pf = struct.pack('<IIIIIIII', 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
dds_header = struct.pack('<IIIIIII', 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x8, 4, 4, 16, 0, 2) + b'\0' * 44 + pf + struct.pack('<IIIII', 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
put('fuzz_image', 'argb.dds', b'DDS ' + dds_header + bytes(range(64)) + bytes(range(16)))
put('fuzz_image', 'rgb.tga', struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, 3, 2, 24, 0) + pixels)
# DDS: one 4x4 DXT1 block, the block-compressed path.
dxt_pf = struct.pack('<IIIIIIII', 32, 0x4, 0x31545844, 0, 0, 0, 0, 0)
dxt_header = struct.pack('<IIIIIII', 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000, 4, 4, 8, 0, 1) + b'\0' * 44 + dxt_pf + struct.pack('<IIIII', 0x1000, 0, 0, 0, 0)
put('fuzz_image', 'dxt1.dds', b'DDS ' + dxt_header + struct.pack('<HHI', 0xF800, 0x001F, 0x1B1B1B1B))
PY
# JPEG: a small baseline file from the system's libjpeg.
cat >"$work/jpeg.c" <<'C'
#include <stdio.h>
#include <jpeglib.h>
int main(int argc, char** argv) {
  unsigned char rgb[8 * 6 * 3];
  for (int i = 0; i < 8 * 6; ++i) {
    rgb[i * 3] = (unsigned char)(i * 5);
    rgb[i * 3 + 1] = (unsigned char)(255 - i * 5);
    rgb[i * 3 + 2] = 0x40;
  }
  FILE* out = fopen(argv[argc - 1], "wb");
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = 8;
  c.image_height = 6;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[c.next_scanline * 8 * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  fclose(out);
  return 0;
}
C
gcc "$work/jpeg.c" -ljpeg -o "$work/jpeg"
"$work/jpeg" "$seeds/fuzz_image/rgb.jpg"

# Save bodies (a ZF file and an inflated body, with and without a resume block) and slot
# pictures (a 24-bit and an 8-bit BMP with the block at 14 + biSize + palette).
mkdir -p "$seeds/fuzz_save_body" "$seeds/fuzz_snapshot"
python3 - "$seeds" <<'PY'
import struct, sys, zlib
seeds = sys.argv[1]
def put(target, name, data):
    open(f'{seeds}/{target}/{name}', 'wb').write(data)
def text(value, size):
    return value.encode('cp932')[:size - 1].ljust(size, b'\0')
def body(version, resume):
    header = struct.pack('<IIII', 0, version, 1, 0x01000001) + text('marrowen_1', 64) + \
        text('夕暮れの部屋', 64) + text('scene01', 32) + text('top', 32)
    chunk = b'count\0' + struct.pack('<q', 3) + b'flag\0' + struct.pack('<q', -1)
    data = b'SCR ' + struct.pack('<II', 1, 12 + len(chunk)) + chunk + bytes([0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x80, 0x80])
    raw = header + struct.pack('<I', len(data)) + data + struct.pack('<I', len(resume)) + resume
    return struct.pack('<I', len(raw)) + raw[4:]
resume = struct.pack('<IIIii', 1, 3, 1, 1, 20)
for name, raw in (('v5.body', body(5, resume)), ('v1.body', body(1, b''))):
    put('fuzz_save_body', name, raw)
    packer = zlib.compressobj(wbits=-15)
    packed = packer.compress(raw) + packer.flush()
    put('fuzz_save_body', name.replace('.body', '.dat'), b'ZF' + struct.pack('<HII', 1, len(raw), len(packed)) + packed)
def picture(slot, bits):
    palette = bytes(4 << bits) if bits <= 8 else b''
    pixels = bytes(16) if bits == 8 else bytes(range(24))
    block = b'VRKF' + struct.pack('<IIII', 132, 2, slot, 1) + text('夕暮れの部屋', 108)
    block += struct.pack('<I', zlib.crc32(block))
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, 4, 2, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    size = offset + len(block) + len(pixels)
    return bytes([slot]) + b'BM' + struct.pack('<IHHI', size, 0, 0, offset + 132) + info + palette + block + pixels
put('fuzz_snapshot', 'rgb24.bin', picture(3, 24))
put('fuzz_snapshot', 'indexed8.bin', picture(110, 8))
PY

# Sprite files of every version, from the tests' own builder.
mkdir -p "$seeds/fuzz_sprite_file"
cat >"$work/sprites.cpp" <<'CPP'
#include <cstdio>
#include <string>
#include "tests/device/sprite_test_file.h"
int main(int, char** argv) {
  for (const char* signature : {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"}) {
    sprite_test::File file;
    file.signature = signature;
    file.textures = {{"tex.png", 2}};
    if (file.FixedAnchors()) file.anchors = {{sprite_test::Point(3, 4)}};
    else if (file.HasAnchors()) file.anchors = {{sprite_test::Point(3, 4)}, {}};
    file.cells = {{0, 1, 0, 0, 8, 8, -4, -4}, {0, 2, 8, 0, 8, 8, 0, 0}};
    if (file.Indexed()) file.transforms = {{1, 1, {0.5f, 0, 0}, {2.0f, 2.0f, 1.0f}}};
    file.animations = {{"walk", "s40 p1,2 s10 p1"}, {"stand", "p1"}};
    const std::string bytes = file.Bytes();
    std::FILE* out = std::fopen((std::string(argv[1]) + "/" + signature + ".spr").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}
CPP
g++ -std=c++20 -I. -fexec-charset=CP932 "$work/sprites.cpp" -o "$work/sprites"
"$work/sprites" "$seeds/fuzz_sprite_file"

# The sample figure in each X-file encoding, by the data tool.
mkdir -p "$seeds/fuzz_xfile"
"$tool" xfile write sample/models/figure.txt "$seeds/fuzz_xfile/figure_text.x"
"$tool" xfile write sample/models/figure.txt "$seeds/fuzz_xfile/figure_binary.x" --binary
"$tool" xfile write sample/models/figure.txt "$seeds/fuzz_xfile/figure_compressed.x" --compressed
# Files made to hurt the reader: references that lead back or multiply, a compressed list of
# two million zeros, templates and a short material-name block in a compressed text, 64-bit floats.
python3 - "$seeds" <<'PY'
import struct, sys, os, zlib
seeds = sys.argv[1]
def put(name, data):
    os.makedirs(os.path.join(seeds, 'fuzz_xfile'), exist_ok=True)
    with open(os.path.join(seeds, 'fuzz_xfile', name), 'wb') as f:
        f.write(data)
def mszip(header, body, block=32768):
    out = header + struct.pack('<I', len(header) + len(body))
    for at in range(0, len(body), block):
        part = body[at:at + block]
        z = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = z.compress(part) + z.flush()
        out += struct.pack('<HH', len(part), len(packed) + 2) + b'CK' + packed
    return out
# A reference that leads back into its own branch, and a frame naming itself.
put('cycle.x', b'xof 0303txt 0032Frame A { Frame B { {A} } }\n')
put('self.x', b'xof 0303txt 0032\nFrame a { {a} }\n')
# References in binary and by GUID, and frames each naming the next twice.
name = lambda text: struct.pack('<HI', 1, len(text)) + text
guid = struct.pack('<HIHH', 5, 0x11111111, 0x2222, 0x3333) + bytes([0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55])
open_, close = struct.pack('<H', 10), struct.pack('<H', 11)
put('references_binary.x', b'xof 0303bin 0032' + name(b'Frame') + name(b'a') + guid + open_ + close +
    name(b'Frame') + name(b'b') + open_ + open_ + name(b'a') + close + open_ + guid + close + close)
put('doubling.x', b'xof 0303txt 0032\n' + b''.join(
    b'Frame d%d { {d%d} {d%d} }\n' % (i, i + 1, i + 1) for i in range(20)) + b'Frame d20 {}\n')
put('many_references.x', b'xof 0303txt 0032\n' + b''.join(
    b'Frame f%d {{f2000}}\n' % i for i in range(2000)) + b'Frame f2000 {}\n')
# One compressed integer list of two million zeros, in a Mesh: 8 MB inflated from 12 KB.
zeros = 2000000
body = (name(b'Mesh') + open_ + struct.pack('<HI', 6, zeros) + bytes(4 * zeros) + close)
put('zeros_compressed.x', mszip(b'xof 0303bzip0032', body))
# A compressed text file with a template of its own, material names, a reference to a material
# and a short material-name block.
text = b'''template Pair {
 <0DDBA11F-0000-4000-8000-000000000001>
 DWORD n;
 array FLOAT values[n][2];
}
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 WORD nMaterials;
}
Pair p { 2; 1.0, 2.0, 3.0, 4.0;; }
Material red { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "wall#stone.png"; } }
Frame root {
  Mesh tri {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; { red } }
    MeshMaterialName { 1; }
  }
}
'''
put('templates_compressed.x', mszip(b'xof 0303tzip0032', text))
# 64-bit floats: a Vector of three doubles.
put('vector_double.x', b'xof 0303bin 0064' + name(b'Vector') + open_ + struct.pack('<HI', 7, 3) +
    struct.pack('<3d', 1.5, -2.25, 1e10) + close)
PY
# Articulated projects: a project, a cell map and an animation pack, split by zero bytes.
mkdir -p "$seeds/fuzz_articulated_project"
articulated_project='<SpriteStudioProject><settings><imageBaseDirectory>img</imageBaseDirectory></settings><cellmapNames><value>body.ssce</value></cellmapNames><animepackNames><value>spirit.ssae</value></animepackNames></SpriteStudioProject>'
articulated_cells='<SpriteStudioCellMap><name>body</name><imagePath>sub\body.png</imagePath><filterMode>nearest</filterMode><cells><cell><name>head</name><pos>0 0</pos><size>16 8</size><pivot>0.25 0</pivot></cell><cell><name>arm</name><pos>16 0</pos><size>8 8</size><rotated>1</rotated></cell></cells></SpriteStudioCellMap>'
articulated_parts='<Model><partList><value><name>root</name><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>null</type><inheritType>self</inheritType><ineheritRates><HIDE>1</HIDE><ALPH>1</ALPH></ineheritRates></value><value><name>head</name><arrayIndex>1</arrayIndex><parentIndex>0</parentIndex><type>normal</type><inheritType>parent</inheritType><alphaBlendType>add</alphaBlendType></value><value><name>arm</name><arrayIndex>2</arrayIndex><parentIndex>1</parentIndex><type>normal</type><alphaBlendType>mul</alphaBlendType></value></partList></Model>'
articulated_keys='<partAnime><partName>root</partName><attributes><attribute tag="HIDE"><key time="0" ipType="none"><value>0</value></key></attribute><attribute tag="POSX"><key time="0" ipType="bezier"><curve startTime="2" startValue="5" endTime="-2" endValue="-5"/><value>0</value></key><key time="8"><value>40</value></key></attribute></attributes></partAnime><partAnime><partName>head</partName><attributes><attribute tag="ROTZ"><key time="0" ipType="hermite"><curve startValue="10" endValue="80"/><value>0</value></key><key time="8"><value>90</value></key></attribute><attribute tag="CELL"><key time="0"><value><mapId>0</mapId><name>head</name></value></key><key time="4"><value>arm</value></key></attribute><attribute tag="VCOL"><key time="0" ipType="linear"><value><target>whole</target><blendType>mix</blendType><color><rgba>FFFF8000</rgba><rate>0.5</rate></color></value></key><key time="6"><value><target>vertex</target><blendType>mul</blendType><LT><rgba>80FFFFFF</rgba><rate>1</rate></LT><RT><rgba>FF000000</rgba><rate>1</rate></RT><LB><rgba>FF00FF00</rgba><rate>1</rate></LB><RB><rgba>FF0000FF</rgba><rate>1</rate></RB></value></key></attribute><attribute tag="HIDE"><key time="2"><value>false</value></key></attribute></attributes></partAnime><partAnime><partName>arm</partName><attributes><attribute tag="VERT"><key time="0" ipType="deceleration"><value><LT>1 2</LT><RT><item>3</item><item>4</item></RT><LB>0 0</LB><RB>-1 -1</RB></value></key><key time="8"><value><LT>0 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB></value></key></attribute><attribute tag="CELL"><key time="0"><value>arm</value></key></attribute><attribute tag="IFLV"><key time="0"><value>1</value></key></attribute><attribute tag="SIZX"><key time="0" ipType="acceleration"><value>4</value></key><key time="8"><value>12</value></key></attribute><attribute tag="PRIO"><key time="0"><value>3</value></key></attribute><attribute tag="HIDE"><key time="0"><value>0</value></key></attribute></attributes></partAnime>'
articulated_pack="<SpriteStudioAnimePack><name>spirit</name><settings><sortMode>prio</sortMode></settings>$articulated_parts<cellmapNames><value>body.ssce</value></cellmapNames><animeList><anime><name>wait</name><settings><fps>30</fps><frameCount>8</frameCount><sortMode>z</sortMode></settings><partAnimes>$articulated_keys</partAnimes></anime><anime><name>empty</name><settings><fps>12</fps><frameCount>0</frameCount></settings></anime></animeList></SpriteStudioAnimePack>"
printf '%s\0%s\0%s' "$articulated_project" "$articulated_cells" "$articulated_pack" >"$seeds/fuzz_articulated_project/spirit.xml"
printf '%s\0%s\0%s' '<p/>' '<c><name>c</name><imagePath>c.png</imagePath></c>' \
  '<a><name>a</name><Model><partList><value><name>p</name><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>normal</type></value></partList></Model></a>' \
  >"$seeds/fuzz_articulated_project/minimal.xml"

find "$seeds" -type f | wc -l
