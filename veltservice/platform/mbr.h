// Multi-brand remote: sends channel numbers to the external box the TV drives.
#ifndef VELT_PLATFORM_MBR_H
#define VELT_PLATFORM_MBR_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the box was sent the channel, 0 when it could not be reached. */
int mbr_send_channel_number(int major, int minor);
int mbr_send_channel_number_with_source_type(int major, int minor, int source_type);

#ifdef __cplusplus
}
#endif

#endif
