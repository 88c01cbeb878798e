// Channel numbers and sources as requests give them. The TV service and the
// remote take 16-bit channel numbers: a number outside 0..65535 is refused
// rather than cut to 16 bits (65541 would tune 5). Any thread.
#ifndef VELT_COMMON_CHANNEL_NUMBER_H
#define VELT_COMMON_CHANNEL_NUMBER_H

// True when both are channel numbers; otherwise logs and answers false.
bool VELTIsChannelNumber(int nMajor, int nMinor);

// True for a source number a request may name: 0 or more, or -1 where the
// caller's field uses it for "none". Otherwise logs and answers false.
bool VELTIsSourceNumber(int nSource, bool bNoneAllowed);

#endif
