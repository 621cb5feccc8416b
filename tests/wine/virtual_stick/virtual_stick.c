/* A joystick for Windows programs under Wine, moved from a text file: preloaded into Wine's
 * processes (LD_PRELOAD), it waits in each for SDL's joystick subsystem, which only Wine's device
 * bus starts, and there adds an SDL virtual joystick. Wine takes it for a real one, so the
 * program's winmm calls see it.
 *
 * DOZ_WINE_STICK names the file. Its first line is either "X Y BUTTONS" (readings 0 to 65535,
 * the buttons as bits: 1 is button 1, 2 button 2) or "unplugged". Each change is applied once. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kPollMicroseconds = 10000, kWaitForSdlPolls = 6000 /* a minute */ };

static struct {
    Uint32 (*WasInit)(Uint32);
    int (*AttachVirtual)(SDL_JoystickType, int, int, int);
    int (*DetachVirtual)(int);
    SDL_Joystick* (*Open)(int);
    void (*Close)(SDL_Joystick*);
    int (*SetVirtualAxis)(SDL_Joystick*, int, Sint16);
    int (*SetVirtualButton)(SDL_Joystick*, int, Uint8);
    int (*NumJoysticks)(void);
    SDL_JoystickID (*DeviceInstanceId)(int);
    SDL_JoystickID (*InstanceId)(SDL_Joystick*);
} sdl;

static int Resolve(void* library) {
#define RESOLVE(field, name) \
    if (!(*(void**)& sdl.field = dlsym(library, name))) return 0;
    RESOLVE(WasInit, "SDL_WasInit")
    RESOLVE(AttachVirtual, "SDL_JoystickAttachVirtual")
    RESOLVE(DetachVirtual, "SDL_JoystickDetachVirtual")
    RESOLVE(Open, "SDL_JoystickOpen")
    RESOLVE(Close, "SDL_JoystickClose")
    RESOLVE(SetVirtualAxis, "SDL_JoystickSetVirtualAxis")
    RESOLVE(SetVirtualButton, "SDL_JoystickSetVirtualButton")
    RESOLVE(NumJoysticks, "SDL_NumJoysticks")
    RESOLVE(DeviceInstanceId, "SDL_JoystickGetDeviceInstanceID")
    RESOLVE(InstanceId, "SDL_JoystickInstanceID")
#undef RESOLVE
    return 1;
}

/* SDL's library once this process has started its joystick subsystem; NULL when it never does. */
static void* WaitForSdl(void) {
    for (int poll = 0; poll < kWaitForSdlPolls; ++poll) {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library != NULL) {
            if (Resolve(library) && sdl.WasInit(SDL_INIT_JOYSTICK) != 0) return library;
            dlclose(library);
        }
        usleep(kPollMicroseconds);
    }
    return NULL;
}

static SDL_Joystick* stick;

static void Unplug(void) {
    if (stick == NULL) return;
    const SDL_JoystickID id = sdl.InstanceId(stick);
    for (int i = 0; i < sdl.NumJoysticks(); ++i) {
        if (sdl.DeviceInstanceId(i) == id) {
            sdl.DetachVirtual(i);
            break;
        }
    }
    sdl.Close(stick);
    stick = NULL;
}

static void Apply(const char* line) {
    unsigned x, y, buttons;
    if (strncmp(line, "unplugged", 9) == 0) {
        Unplug();
        return;
    }
    if (sscanf(line, "%u %u %u", &x, &y, &buttons) != 3 || x > 65535 || y > 65535) return;
    if (stick == NULL) {
        const int index = sdl.AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        if (index < 0 || (stick = sdl.Open(index)) == NULL) return;
    }
    sdl.SetVirtualAxis(stick, 0, (Sint16)((int)x - 32768));
    sdl.SetVirtualAxis(stick, 1, (Sint16)((int)y - 32768));
    for (int b = 0; b < 4; ++b) {
        sdl.SetVirtualButton(stick, b, (buttons >> b) & 1 ? SDL_PRESSED : SDL_RELEASED);
    }
}

static void* Follow(void* path) {
    if (WaitForSdl() == NULL) return NULL;
    char applied[128] = "";
    for (;;) {
        char line[128] = "";
        FILE* file = fopen((const char*)path, "r");
        if (file != NULL) {
            if (fgets(line, sizeof line, file) == NULL) line[0] = '\0';
            fclose(file);
        }
        if (line[0] != '\0' && strcmp(line, applied) != 0) {
            Apply(line);
            strcpy(applied, line);
        }
        usleep(kPollMicroseconds);
    }
    return NULL;
}

__attribute__((constructor)) static void Start(void) {
    const char* path = getenv("DOZ_WINE_STICK");
    if (path == NULL || path[0] == '\0') return;
    static char kept[4096];
    snprintf(kept, sizeof kept, "%s", path);
    pthread_t thread;
    if (pthread_create(&thread, NULL, Follow, kept) == 0) pthread_detach(thread);
}
