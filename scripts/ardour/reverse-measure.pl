#!/usr/bin/perl
# Measures one playback of scripts/ardour/reverse.lua for
# scripts/ardour-reverse.sh, from its three captures PREFIX-pre.raw (the
# track before the plug-in), PREFIX-post.raw (after it) and
# PREFIX-master.raw (the master bus, where the polarity-inverted dry track
# joins), each stereo interleaved 32-bit float, captured in the same
# process cycles:
#
#   reverse-measure.pl PREFIX LATENCY SKIP LENGTH
#
# Over the LENGTH frames from frame SKIP, prints one line of levels in dBFS
# over both channels ("-inf" for silence):
#   dry DRY wet_minus_dry PLUGIN master MASTER dry_lag LAG
# DRY is the level of the dry signal (pre); PLUGIN that of the plug-in's
# output less its input, the output taken LATENCY frames later
# (post[k + LATENCY] - pre[k]); MASTER that of the master bus. LAG tells
# where Ardour placed the dry track: the master bus holds
# post[k] - pre[k - LAG], so LAG equals LATENCY when the two tracks line up;
# "none" when no lag within four latencies either way explains it.
use strict;
use warnings;

sub fail { print STDERR "reverse-measure: $_[0]\n"; exit 2; }

sub read_raw {
    my ($path) = @_;
    open (my $fh, '<:raw', $path) or fail ("cannot read $path");
    local $/;
    my $data = <$fh>;
    close $fh;
    return [unpack ('f<*', $data)];
}

@ARGV == 4 or fail ("usage: reverse-measure.pl PREFIX LATENCY SKIP LENGTH");
my ($prefix, $latency, $skip, $length) = @ARGV;
my ($pre, $post, $master) = map { read_raw ("$prefix-$_.raw") } qw (pre post master);
my $frames = int (@$pre / 2);
fail ("the captures differ in length") if @$post != @$pre || @$master != @$pre;
fail ("the window runs past the captures") if $skip < 4 * $latency || $skip + $length + 4 * $latency > $frames;

my $db = sub { my ($sum, $count) = @_; $sum > 0 ? sprintf ('%.2f', 10 * log ($sum / $count) / log (10)) : '-inf' };
my ($dry, $plugin, $bus) = (0, 0, 0);
for my $k ($skip .. $skip + $length - 1) {
    for my $c (0, 1) {
        my $x = $pre->[2 * $k + $c];
        $dry += $x * $x;
        my $d = $post->[2 * ($k + $latency) + $c] - $x;
        $plugin += $d * $d;
        my $m = $master->[2 * $k + $c];
        $bus += $m * $m;
    }
}

# The dry track's lag: the master bus less the track's output is the dry
# track's output, -pre[k - lag]. The lag that leaves the least of it (on a
# sparse grid of frames) is taken when it leaves next to nothing.
my $residual = sub {
    my ($lag, $step) = @_;
    my ($sum, $ref) = (0, 0);
    for (my $k = $skip; $k < $skip + $length; $k += $step) {
        for my $c (0, 1) {
            my $track = $master->[2 * $k + $c] - $post->[2 * $k + $c];
            my $d = $track + $pre->[2 * ($k - $lag) + $c];
            $sum += $d * $d;
            $ref += $track * $track;
        }
    }
    return $ref > 0 ? $sum / $ref : 1;
};
my $lag = 'none';
if ($residual->($latency, 1) < 1e-9) {
    $lag = $latency;
} else {
    my ($best, $best_lag) = (1e9, undef);
    for my $l (-4 * $latency .. 4 * $latency) {
        my $r = $residual->($l, 97);
        ($best, $best_lag) = ($r, $l) if $r < $best;
    }
    $lag = $best_lag if defined $best_lag && $residual->($best_lag, 1) < 1e-9;
}
my $n = 2 * $length;
printf "dry %s wet_minus_dry %s master %s dry_lag %s\n", $db->($dry, $n), $db->($plugin, $n), $db->($bus, $n), $lag;
