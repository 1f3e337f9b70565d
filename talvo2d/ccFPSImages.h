#ifndef __CCFPS_IMAGES_H__
#define __CCFPS_IMAGES_H__

// The digits image of the director's statistics labels, carried in the
// program's data so that showing statistics needs no resource file.
// getFPSImageData points *datapointer at the first byte of the PNG and sets
// *length to its size; cc_fps_images_len() is that size.
void getFPSImageData(unsigned char** datapointer, unsigned int* length);
unsigned int cc_fps_images_len(void);

#endif // __CCFPS_IMAGES_H__
