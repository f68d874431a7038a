/*
 * Decodes and encodes JPEG in memory through libjpeg. ReadJpeg and EncodeJpeg own the error record
 * and the libjpeg object, and RunDecoder and RunEncoder do the work under a setjmp, so that a
 * libjpeg error comes back as a false result with its text in the record. Handlers must be
 * installed before a libjpeg object is created, and the object is destroyed on each way out of the
 * Run functions.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/image/byte_reader.h"
#include "platform/image/image_codecs.h"

namespace platform::image {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// setjmp of the function that started the work. Only plain data lives between the two.
struct JpegErrors {
  // Must stay the first member: OnError casts libjpeg's pointer to it back to JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  // The text is formatted before the jump, because the code at the setjmp destroys the object it
  // is made from.
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are ignored except the end of the data in the middle of the image: libjpeg would fill
// the rest with grey and call it success.
void OnMessage(j_common_ptr info, int level) {
  // Level -1 marks a warning; trace messages have levels from 0 up and are dropped.
  if (level == -1 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

void SetUpErrors(JpegErrors& errors) {
  // Fills in the whole handler table, so the two replacements must come after it.
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnError;
  errors.manager.emit_message = OnMessage;
  errors.message[0] = 0;
}

struct DecodeContext {
  ImageInfo* info;
  Image* image;  // null: header only
  std::string* error;
};

// Makes no libjpeg calls, so no jump can cross the work done here on strings and vectors.
bool CheckAndStart(DecodeContext& c, uint32_t width, uint32_t height, bool grey) {
  if (!CheckImageSize("JPEG", width, height, *c.error)) return false;
  *c.info = ImageInfo{};
  c.info->width = width;
  c.info->height = height;
  // Describes the file only; the decoded pixels are A8R8G8B8 even for a grey JPEG.
  c.info->format = grey ? PixelFormat::L8 : PixelFormat::X8R8G8B8;
  c.info->fileFormat = FileFormat::Jpg;
  if (c.image) StartBgraImage(*c.image, *c.info);
  return true;
}

// False with `errors.message` set by libjpeg, or with the context's error set by the size check.
bool RunDecoder(std::span<const uint8_t> file, JpegErrors& errors, jpeg_decompress_struct& decoder,
                DecodeContext& context) {
  decoder.err = &errors.manager;
  // Returns 0 when first called and 1 when OnError jumps back, so it has to precede the first
  // libjpeg call that can fail.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  jpeg_create_decompress(&decoder);
  // The source reads straight from `file`, which must stay alive until decoding ends.
  jpeg_mem_src(&decoder, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&decoder, TRUE);
  const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
  if (!CheckAndStart(context, decoder.image_width, decoder.image_height, grey)) {
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  if (context.image) {
    // Has to be set between reading the header and starting. This libjpeg-turbo layout writes four
    // bytes a pixel with alpha 255, matching the pitch set by StartBgraImage.
    decoder.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder);
    ImageLevel& level = context.image->levels[0];
    while (decoder.output_scanline < decoder.output_height) {
      JSAMPROW row = level.bytes.data() + size_t{level.pitch} * decoder.output_scanline;
      // Advances output_scanline, which ends the loop and places the next row. An error here
      // leaves a partly filled image, which DecodeImage discards.
      jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
  }
  jpeg_destroy_decompress(&decoder);
  return true;
}

bool RunEncoder(const BgraView& pixels, int quality, JpegErrors& errors,
                jpeg_compress_struct& encoder, unsigned char** buffer, unsigned long* size) {
  encoder.err = &errors.manager;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&encoder);
    return false;
  }
  jpeg_create_compress(&encoder);
  // With `*buffer` null libjpeg allocates the output itself. The final address and size are stored
  // by jpeg_finish_compress, and the caller frees the memory.
  jpeg_mem_dest(&encoder, buffer, size);
  encoder.image_width = pixels.width;
  encoder.image_height = pixels.height;
  encoder.input_components = 4;
  encoder.in_color_space = JCS_EXT_BGRA;
  // Needs the input colour space set above, and resets the quality, so jpeg_set_quality must
  // follow.
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, quality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  while (encoder.next_scanline < encoder.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels.bytes) + size_t{pixels.pitch} * encoder.next_scanline;
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  return true;
}

}  // namespace

bool ReadJpeg(std::span<const uint8_t> file, ImageInfo& info, Image* image, std::string& error) {
  JpegErrors errors;
  SetUpErrors(errors);
  jpeg_decompress_struct decoder{};
  DecodeContext context{&info, image, &error};
  // An empty string afterwards means that libjpeg failed, not the size check, and that the text is
  // in `errors`.
  error.clear();
  if (RunDecoder(file, errors, decoder, context)) return true;
  if (error.empty()) error = std::string("JPEG: ") + errors.message;
  return false;
}

bool EncodeJpeg(const BgraView& pixels, int quality, std::vector<uint8_t>& out, std::string& error) {
  if (!CheckImageSize("JPEG", pixels.width, pixels.height, error)) return false;
  // The size check has already bounded the width, so width * 4 cannot overflow.
  if (pixels.pitch < pixels.width * 4) return Fail(error, "JPEG: row pitch %u too small", pixels.pitch);
  if (quality < 1 || quality > 100) return Fail(error, "JPEG: quality %d", quality);
  JpegErrors errors;
  SetUpErrors(errors);
  jpeg_compress_struct encoder{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = RunEncoder(pixels, quality, errors, encoder, &buffer, &size);
  if (ok) out.assign(buffer, buffer + size);
  // libjpeg allocates this buffer with malloc, hence free; the bytes were copied out just before.
  std::free(buffer);
  if (!ok) return Fail(error, "JPEG: %s", errors.message);
  return true;
}

}  // namespace platform::image
