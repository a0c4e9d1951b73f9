/* A capture card for tests, loaded by ALSA as a PCM plugin: it runs on the monotonic clock at
 * the rate asked for and captures 16-bit mono frames that count the frames of its life (frame n
 * holds n mod 65536). Left unread for more than its buffer, it overruns and stops until it is
 * prepared and started again, while its life goes on: frames lost show as a jump in the count.
 * It wakes its poll descriptor once a period. */
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  snd_pcm_ioplug_t io;
  int timer;      /* readable once a period while running */
  double born;    /* clock at the first start: frame 0 of the card's life */
  double started; /* clock at the current start */
} clocked_t;

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void arm(clocked_t *c, long period_ns) {
  struct itimerspec its = {{period_ns / 1000000000L, period_ns % 1000000000L},
                           {period_ns / 1000000000L, period_ns % 1000000000L}};
  timerfd_settime(c->timer, 0, &its, NULL);
}

static int clocked_start(snd_pcm_ioplug_t *io) {
  clocked_t *c = io->private_data;
  c->started = now_s();
  if (c->born < 0) c->born = c->started;
  arm(c, (long)(1e9 * (double)io->period_size / io->rate));
  return 0;
}

static int clocked_stop(snd_pcm_ioplug_t *io) {
  arm(io->private_data, 0);
  return 0;
}

/* Frames captured since the current start. */
static snd_pcm_uframes_t captured(const snd_pcm_ioplug_t *io) {
  const clocked_t *c = io->private_data;
  return (snd_pcm_uframes_t)((now_s() - c->started) * io->rate);
}

static snd_pcm_sframes_t clocked_pointer(snd_pcm_ioplug_t *io) {
  clocked_t *c = io->private_data;
  uint64_t ticks;
  if (read(c->timer, &ticks, sizeof ticks) < 0) ticks = 0; /* clears the wake-up */
  if (io->state != SND_PCM_STATE_RUNNING) return (snd_pcm_sframes_t)(io->hw_ptr % io->buffer_size);
  const snd_pcm_uframes_t hw = captured(io);
  if (hw - io->appl_ptr > io->buffer_size) {
    clocked_stop(io);
    snd_pcm_ioplug_set_state(io, SND_PCM_STATE_XRUN);
    return -EPIPE;
  }
  return (snd_pcm_sframes_t)(hw % io->buffer_size);
}

static snd_pcm_sframes_t clocked_transfer(snd_pcm_ioplug_t *io, const snd_pcm_channel_area_t *areas,
                                          snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  const clocked_t *c = io->private_data;
  const uint64_t first = (uint64_t)((c->started - c->born) * io->rate) + io->appl_ptr;
  int16_t *dst = (int16_t *)((char *)areas[0].addr + (areas[0].first + offset * areas[0].step) / 8);
  for (snd_pcm_uframes_t k = 0; k < size; ++k) dst[k] = (int16_t)(uint16_t)(first + k);
  return (snd_pcm_sframes_t)size;
}

static int clocked_close(snd_pcm_ioplug_t *io) {
  clocked_t *c = io->private_data;
  close(c->timer);
  free(c);
  return 0;
}

static const snd_pcm_ioplug_callback_t callbacks = {
    .start = clocked_start,
    .stop = clocked_stop,
    .pointer = clocked_pointer,
    .transfer = clocked_transfer,
    .close = clocked_close,
};

SND_PCM_PLUGIN_DEFINE_FUNC(kalvoclock) {
  (void)root;
  (void)conf;
  if (stream != SND_PCM_STREAM_CAPTURE) return -EINVAL;
  clocked_t *c = calloc(1, sizeof *c);
  if (!c) return -ENOMEM;
  c->born = -1;
  c->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (c->timer < 0) {
    free(c);
    return -errno;
  }
  c->io.version = SND_PCM_IOPLUG_VERSION;
  c->io.name = "Clocked capture";
  c->io.poll_fd = c->timer;
  c->io.poll_events = POLLIN;
  c->io.callback = &callbacks;
  c->io.private_data = c;
  int err = snd_pcm_ioplug_create(&c->io, name, stream, mode);
  if (err < 0) {
    close(c->timer);
    free(c);
    return err;
  }
  static const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int format[] = {SND_PCM_FORMAT_S16_LE};
  if ((err = snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
      (err = snd_pcm_ioplug_set_param_list(&c->io, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 1)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_RATE, 8000, 48000)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 16)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(&c->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0) {
    snd_pcm_ioplug_delete(&c->io);
    return err;
  }
  *pcmp = c->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(kalvoclock);
