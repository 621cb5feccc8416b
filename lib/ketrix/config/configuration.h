/* Where the controllers file is and what was wrong in it: shared by every implementation of the
 * motion library that reads it. */
#ifndef KETRIX_CONFIGURATION_H
#define KETRIX_CONFIGURATION_H

#ifdef __cplusplus
extern "C" {
#endif

/* The controllers file read by the next library start (KetrixSimulator, KetrixMotionLibrary).
 * NULL (or "") goes back to the default: $XDG_CONFIG_HOME/doz/controllers.ini, or
 * ~/.config/doz/controllers.ini. */
void KetrixSetConfigurationPath(const char* path);

/* The path the last library start read (or would have read), terminated. */
const char* KetrixConfigurationPath(void);

/* What the last library start found wrong in the controllers file, one problem a line
 * ("path:line: what"), or "" when it was clean or absent. Valid until the next start. */
const char* KetrixConfigurationDiagnostics(void);

#ifdef __cplusplus
}
#endif

#endif
