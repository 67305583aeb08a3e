/*
 * lx610k.h - facts about the LX-610K that both the transport's simulated instrument and liblxAPI
 * rely on, defined once.
 */
#ifndef LX610K_H
#define LX610K_H

/* The four characters at bytes 20..23 of the device-ID part of the factory data by which the
   library recognises factory data written for this instrument family. */
#define LX610K_FACTORY_SIGNATURE "QLX6"
#define LX610K_FACTORY_SIGNATURE_SIZE 4

/* Number of sensor pixels. */
#define LX610K_PIXELS 128

#endif /* LX610K_H */
