# Writes the left channel of a stereo WAV file as a mono WAV file.
#   praat --run left_channel.praat ABS_IN.wav ABS_OUT.wav
form Left channel
    sentence in /tmp/in.wav
    sentence out /tmp/out.wav
endform
sound = Read from file: in$
left = Extract one channel: 1
Save as WAV file: out$
