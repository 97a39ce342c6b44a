// Converts a PNG (a specular map) to a single-channel luma PNG through the virtual file system.
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/png_util.h"

#include "lib/framework/debug.h"

#include <png.h>

bool iV_LoadAndSavePNG_AsLumaSingleChannel(const std::string &input, const std::string &output, bool check)
{
	iV_Image image;
	// The file's own channels are kept, as the conversion to luma follows.
	if (!iV_loadImage_PNG2(input.c_str(), image, false, false))
		return false;
	// Must leave a single channel, since the grey colour type used below is matched against
	// exactly one.
	ASSERT_OR_RETURN(false, image.convert_to_luma(), "(%s): Failed to convert specular map", input.c_str());
	// Rows are written in their stored order, so the file read back can be compared row by row.
	const std::string error = internal_saveImage_PNG(output.c_str(), image, PNG_COLOR_TYPE_GRAY, false);
	ASSERT_OR_RETURN(false, error.empty(), "(%s): Failed to save specular map output, with error: %s", output.c_str(),
	                 error.c_str());
	if (!check)
		return true;
	// PNG compression is lossless, so the reloaded pixels must equal those in memory.
	iV_Image written;
	if (!iV_loadImage_PNG2(output.c_str(), written, false, false))
		return false;
	ASSERT_OR_RETURN(false, written.channels() == 1, "Output image unexpectedly has %u channels", written.channels());
	ASSERT_OR_RETURN(false, written.compare_equal(image), "Output image doesn't seem to match expected");
	debug(LOG_INFO, "Validated that output image loads the same bitmap data that was saved.");
	return true;
}
