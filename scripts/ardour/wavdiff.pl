#!/usr/bin/perl
# Compares the samples of two WAV files exactly, for the scripts that drive
# Ardour (through exports.sh): reads 16-, 24- and 32-bit integer and 32- and
# 64-bit float data as the numbers they hold (no rounding, no clipping above
# full scale, as converting through another tool would do) and prints one
# line:
#   identical FRAMES
#   differs FRAMES_A FRAMES_B FIRST_FRAME FIRST_CHANNEL RMS_DB PEAK_DB
#
#   wavdiff.pl [--frames N] A.wav B.wav
#
# FRAMES_A and FRAMES_B are the lengths; the comparison runs over the shorter
# one, and a length that differs counts as a difference (at the shorter
# length's end when the shorter file is the start of the longer). With
# --frames N only the first N frames of each are compared (and both must
# have them): a file cut there without converting its samples.
# FIRST_FRAME counts from 0, FIRST_CHANNEL from 1; RMS_DB and PEAK_DB are the
# levels of a - b in dBFS over all channels ("-inf" for none). Equal numbers
# are equal: -0.0 equals 0.0.
use strict;
use warnings;

sub fail { print STDERR "wavdiff: $_[0]\n"; exit 2; }

# Returns (channels, reference to the list of samples, interleaved).
sub read_wav {
    my ($path) = @_;
    open (my $fh, '<:raw', $path) or fail ("cannot read $path");
    local $/;
    my $data = <$fh>;
    close $fh;
    fail ("$path is not a WAV file") unless length ($data) >= 12 && substr ($data, 0, 4) eq 'RIFF' && substr ($data, 8, 4) eq 'WAVE';
    my ($tag, $channels, $bits, $samples);
    my $pos = 12;
    while ($pos + 8 <= length ($data)) {
        my ($id, $size) = unpack ('a4 V', substr ($data, $pos, 8));
        if ($id eq 'fmt ') {
            ($tag, $channels) = unpack ('v v', substr ($data, $pos + 8, 4));
            $bits = unpack ('v', substr ($data, $pos + 8 + 14, 2));
            # WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag.
            $tag = unpack ('v', substr ($data, $pos + 8 + 24, 2)) if $tag == 0xFFFE && $size >= 40;
        } elsif ($id eq 'data') {
            fail ("$path: data before fmt") unless defined $tag;
            my $bytes = substr ($data, $pos + 8, $size);
            if ($tag == 3 && $bits == 32) {
                $samples = [unpack ('f<*', $bytes)];
            } elsif ($tag == 3 && $bits == 64) {
                $samples = [unpack ('d<*', $bytes)];
            } elsif ($tag == 1 && $bits == 16) {
                $samples = [map { $_ / 32768 } unpack ('s<*', $bytes)];
            } elsif ($tag == 1 && $bits == 24) {
                my @s;
                for (my $i = 0; $i + 3 <= length ($bytes); $i += 3) {
                    my $v = unpack ('V', substr ($bytes, $i, 3) . "\0");
                    $v -= 16777216 if $v >= 8388608;
                    push @s, $v / 8388608;
                }
                $samples = \@s;
            } elsif ($tag == 1 && $bits == 32) {
                $samples = [map { $_ / 2147483648 } unpack ('l<*', $bytes)];
            } else {
                fail ("$path: unsupported sample format (tag $tag, $bits bits)");
            }
            last;
        }
        $pos += 8 + $size + ($size % 2);
    }
    fail ("$path has no data chunk") unless defined $samples;
    return ($channels, $samples);
}

my $limit;
if (@ARGV == 4 && $ARGV[0] eq '--frames' && $ARGV[1] =~ /^\d+$/) {
    $limit = $ARGV[1];
    splice (@ARGV, 0, 2);
}
@ARGV == 2 or fail ("usage: wavdiff.pl [--frames N] A.wav B.wav");
my ($ca, $a) = read_wav ($ARGV[0]);
my ($cb, $b) = read_wav ($ARGV[1]);
fail ("the files have $ca and $cb channels") unless $ca == $cb;
my ($na, $nb) = (int (@$a / $ca), int (@$b / $cb));
if (defined $limit) {
    fail ("$ARGV[0] has $na frames, fewer than $limit") if $na < $limit;
    fail ("$ARGV[1] has $nb frames, fewer than $limit") if $nb < $limit;
    ($na, $nb) = ($limit, $limit);
}
my $n = $na < $nb ? $na : $nb;
my ($first, $sum, $peak) = (-1, 0, 0);
for my $i (0 .. $n * $ca - 1) {
    my $d = $a->[$i] - $b->[$i];
    next if $d == 0;
    $first = $i if $first < 0;
    $sum += $d * $d;
    $peak = abs ($d) if abs ($d) > $peak;
}
if ($first < 0 && $na == $nb) {
    print "identical $na\n";
    exit 0;
}
my ($frame, $channel) = $first < 0 ? ($n, 1) : (int ($first / $ca), $first % $ca + 1);
my $db = sub { $_[0] > 0 ? sprintf ('%.2f', 20 * log ($_[0]) / log (10)) : '-inf' };
printf "differs %d %d %d %d %s %s\n", $na, $nb, $frame, $channel,
    $db->($n > 0 ? sqrt ($sum / ($n * $ca)) : 0), $db->($peak);
exit 1;
